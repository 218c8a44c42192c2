// The wire format: OSC strings and datagrams as bytes, the 7-bit texts, and the JSON form of
// the records with a reader that tolerates what other phones may send.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "net/ToFrom.h"
#include "platform/osc.h"

namespace {

using platform::osc::Decode;
using platform::osc::Encode;
using platform::osc::Message;

// The iterator pair copies by length, so zeros inside the text survive; building from a C string
// would stop at the first one.
std::vector<char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Two hex digits make one byte, as "2f78" makes "/x". A lone last digit is dropped by the loop's
// bound, and std::stoi throws on a pair that does not start with a hex digit.
std::string FromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// Writes a size as four bytes, highest first, the order OSC uses: 20 becomes 00 00 00 14. The
// braces make a string of exactly four chars, so the zero bytes stay in it.
std::string Size32(std::size_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
          static_cast<char>(n)};
}

// Builds what the decoder should meet on the wire: the text and its zeros up to the padded size.
// "/x" takes two zeros and an empty text takes four. It leans on PaddedSize, whose results are
// pinned by literal numbers in the next test.
std::string OscString(const std::string& text) {
  std::string s = text;
  s.append(platform::osc::PaddedSize(text.size()) - text.size(), '\0');
  return s;
}

TEST(OscWire, StringsArePaddedToAMultipleOfFourWithOneToFourZeros) {
  struct Case {
    std::size_t length;
    std::size_t padded;
  };
  // A length already a multiple of four still grows, 16 to 20, because the text needs at least one
  // closing zero. The same rule gives an empty text four bytes.
  for (const Case& c : {Case{13, 16}, Case{17, 20}, Case{16, 20}, Case{2, 4}, Case{0, 4}}) {
    EXPECT_EQ(platform::osc::PaddedSize(c.length), c.padded) << c.length;
  }
  // The address part of each of the ten messages.
  for (const char* a : {"/server/query", "/server/join", "/server/ready"}) {
    EXPECT_EQ(platform::osc::PaddedSize(std::string(a).size()), 16u) << a;
  }
  // These addresses are 17 to 19 characters long, so with their closing zero they all land on 20.
  for (const char* a : {"/server/client/won", "/client/server/on", "/client/joined/list",
                        "/client/ready/list", "/client/game/start", "/client/game/play",
                        "/client/game/stop"}) {
    EXPECT_EQ(platform::osc::PaddedSize(std::string(a).size()), 20u) << a;
  }
}

TEST(OscWire, AMessageIsItsAddressTheTagsCommaSAndItsText) {
  const std::string json = R"({"a":1})";  // 7 bytes: takes 8
  const std::vector<char> bytes = Encode({"/server/query", {{'s', json}}, {}});
  // The lengths are given by hand because the literals hold zeros, at which a plain C string would
  // end. 13 + 3, 2 + 2 and 7 + 1 bytes give the 28 checked below.
  const std::string expected = std::string("/server/query\0\0\0", 16) + std::string(",s\0\0", 4) +
                               std::string("{\"a\":1}\0", 8);
  EXPECT_EQ(bytes, Bytes(expected));
  EXPECT_EQ(bytes.size(), 28u);

  std::vector<Message> read;
  ASSERT_TRUE(Decode(bytes.data(), bytes.size(), read));
  // An ASSERT, not an EXPECT, because the lines below index the list and would read past its end
  // if it were empty.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].address, "/server/query");
  ASSERT_NE(read[0].FirstText(), nullptr);
  EXPECT_EQ(*read[0].FirstText(), json);
}

TEST(OscWire, TextsTravelAsSevenBitAscii) {
  // Written: each character outside ASCII is one "?".
  EXPECT_EQ(platform::osc::ToAscii("José ñandú"), "Jos? ?and?");
  EXPECT_EQ(platform::osc::ToAscii("\xff\xfe" "a"), "??a");  // stray bytes, one "?" each
  // A character is a well-formed sequence (platform/utf8.h): a continuation byte past its end,
  // a cut sequence or an overlong form is stray bytes, one "?" each.
  EXPECT_EQ(platform::osc::ToAscii("\xc3\xa9\xa9" "a"), "??a");
  // The sequence announces three bytes and has two, so each of the two becomes its own "?". The
  // literal is split before "a" because a is a hex digit and would otherwise be taken into the
  // escape.
  EXPECT_EQ(platform::osc::ToAscii("\xe2\x82" "a"), "??a");
  // This is the two-byte overlong form of the zero character; it must become neither a zero nor a
  // single "?".
  EXPECT_EQ(platform::osc::ToAscii("\xc0\x80"), "??");
  // The letter is two bytes in UTF-8 but one character, so the text is one "?" and three zeros.
  // The padding must therefore be worked out after the conversion, not from the original length.
  const std::vector<char> sent = Encode({"/x", {{'s', "Ñ"}}, {}});
  EXPECT_EQ(sent, Bytes(OscString("/x") + OscString(",s") + OscString("?")));

  // Read: a received byte above 127 reads as "?".
  const std::string raw = OscString("/x\xe9") + OscString(",s") + OscString("caf\xc3\xa9");
  std::vector<Message> read;
  ASSERT_TRUE(Decode(raw.data(), raw.size(), read));
  EXPECT_EQ(read[0].address, "/x?");
  // Reading replaces byte by byte, so the two bytes of the accented letter give two "?", where
  // writing gives one for the whole character.
  EXPECT_EQ(*read[0].FirstText(), "caf??");
}

TEST(OscWire, BundlesAreUnpackedInOrder) {
  const std::string m1 = OscString("/a") + OscString(",s") + OscString("one");
  const std::string m2 = OscString("/b") + OscString(",s") + OscString("two");
  // The size in front of an element counts the element alone, not its own four bytes: 12 for each
  // of these messages, whose address, tags and text take four bytes each.
  auto size = [](const std::string& m) {
    const auto n = static_cast<std::uint32_t>(m.size());
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 8), static_cast<char>(n)};
  };
  const std::string timeTag(8, '\0');
  // A bundle is itself an element, with a size in front like a message: 8 bytes of name, 8 of time
  // tag, 4 of size and 12 of message make 32.
  const std::string inner = OscString("#bundle") + timeTag + size(m2) + m2;
  const std::string bundle = OscString("#bundle") + timeTag + size(m1) + m1 + size(inner) + inner;
  std::vector<Message> read;
  ASSERT_TRUE(Decode(bundle.data(), bundle.size(), read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].address, "/a");
  EXPECT_EQ(read[1].address, "/b");
  EXPECT_EQ(*read[1].FirstText(), "two");

  // Bundles nested deeper than anyone sends are refused whole.
  std::string deep = m1;
  // Each turn wraps the last result in one more bundle and adds 20 bytes, so the 12-byte message
  // ends up ten levels down in 212 bytes. Every size is right, which leaves the depth as the
  // ground for refusal.
  for (int i = 0; i < 10; ++i) deep = OscString("#bundle") + timeTag + size(deep) + deep;
  // The list still holds the two messages read above; emptying it makes the last check speak of
  // the refused call alone.
  read.clear();
  EXPECT_FALSE(Decode(deep.data(), deep.size(), read));
  EXPECT_TRUE(read.empty());
}

TEST(OscWire, WhatIsNotAPacketIsRefused) {
  const std::string good = OscString("/server/query") + OscString(",s") + OscString("{}");
  // The good packet is 16 + 4 + 4 = 24 bytes. Cut to 20 it keeps a whole address and tags that
  // promise a text with no bytes behind them; the last entry likewise announces an element of
  // 0x7fffffff bytes with nothing after the size.
  const std::vector<std::string> bad = {
      "",
      good.substr(0, good.size() - 4),        // text cut off
      good.substr(0, 14),                     // not a multiple of 4
      std::string(64, '\0'),                  // no address
      std::string(64, '\xff'),                // garbage
      OscString("/x") + OscString(",s"),      // a text argument that is not there
      OscString("/x") + OscString(",i") + std::string(2, '\0'),  // short number
      OscString("#bundle") + std::string(8, '\0') + std::string("\x7f\xff\xff\xff", 4),
  };
  for (const std::string& b : bad) {
    std::vector<Message> read;
    // The length is printed on failure because the bytes themselves are mostly not readable.
    EXPECT_FALSE(Decode(b.data(), b.size(), read)) << b.size();
    EXPECT_TRUE(read.empty());
  }
}

TEST(OscWire, EverySizeIsCheckedAgainstTheBytesThatAreThere) {
  // A message with no arguments: four bytes of address and four for the lone comma, 8 in all.
  const std::string empty = OscString("/x") + OscString(",");
  const std::string timeTag(8, '\0');
  // Gives 16 + 12 * messages bytes: name and time tag, then a 4-byte size and the 8-byte message
  // each time. All elements are well formed, so 64 against 65 tests the count and nothing else.
  auto bundleOf = [&](int messages) {
    std::string b = OscString("#bundle") + timeTag;
    for (int i = 0; i < messages; ++i) b += Size32(empty.size()) + empty;
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;  // null: taken; empty: refused in liblo's words
  };
  // In the first entry the blob claims 0xfffffff0 bytes; in the second the tags fill the rest of
  // the datagram and leave no bytes for the blob's size. 0xfffffffc is a multiple of four, and
  // adding the 4 bytes of the size field in 32 bits gives 0, so a check by such a sum would let it
  // through. The element of size 6 has eight bytes behind it, so its size is what gets refused,
  // not a shortage.
  const Case cases[] = {
      {"a blob past the datagram", FromHex("2f7800002c626200fffffff0"),
       "an argument that runs past the message"},
      {"a blob size that reads past the datagram", FromHex("2f6d00002c62969696969600"),
       "an argument that runs past the message"},
      {"an element size that wraps", FromHex("2362756e646c65000000000000000000fffffffc"),
       "a bundle element larger than what is left of its bundle"},
      {"an element of no bytes", OscString("#bundle") + timeTag + Size32(0), "nothing"},
      {"an element size not a multiple of 4",
       OscString("#bundle") + timeTag + Size32(6) + empty.substr(0, 6) + std::string(2, '\0'),
       "a size that is not a multiple of 4"},
      {"an element without its size", OscString("#bundle") + timeTag + Size32(empty.size()) +
       empty + std::string(2, '\0'), "a size that is not a multiple of 4"},
      {"a bundle without its time tag", OscString("#bundle"), "a bundle without its time tag"},
      {"an address without its slash", OscString("x") + OscString(",s") + OscString("a"),
       "an address that does not start with /"},
      {"padding that is not zero", std::string("/x\0\1", 4) + OscString(",s") + OscString("a"),
       ""},
      {"an unknown type tag", OscString("/x") + OscString(",q"), ""},
      {"64 messages", bundleOf(64), nullptr},
      {"65 messages", bundleOf(65), "more than 64 messages"},
      {"an empty bundle", OscString("#bundle") + timeTag, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Message> read;
    std::string why;
    const bool taken = Decode(c.bytes.data(), c.bytes.size(), read, &why);
    EXPECT_EQ(taken, c.why == nullptr) << why;
    // Leaves before the lines below look into the reason, which is a null pointer for the packets
    // that are taken.
    if (c.why == nullptr) continue;
    EXPECT_TRUE(read.empty());
    // An exact reason is compared where the table names one; where it is empty, the test asks only
    // that some reason was given.
    if (c.why[0] != '\0') {
      EXPECT_EQ(why, c.why);
    } else {
      EXPECT_FALSE(why.empty());
    }
  }
  // Each message knows the bytes it took, inside a bundle too.
  std::vector<Message> read;
  const std::string two = bundleOf(2);
  ASSERT_TRUE(Decode(two.data(), two.size(), read));
  ASSERT_EQ(read.size(), 2u);
  // The size is 8, the message alone: neither the 4-byte size in front of it nor the bundle's
  // 16-byte head is counted.
  EXPECT_EQ(read[0].wireSize, empty.size());
}

TEST(OscWire, AMessageWhoseFirstArgumentIsNotATextHasNoText) {
  // The tags announce a number and then a text, so the four bytes of 5 come before "later".
  // FirstText looks only at the first argument and does not search on for a text, which stays
  // reachable by its index.
  const std::string raw = OscString("/x") + OscString(",is") + std::string("\0\0\0\5", 4) +
                          OscString("later");
  std::vector<Message> read;
  ASSERT_TRUE(Decode(raw.data(), raw.size(), read));
  EXPECT_EQ(read[0].FirstText(), nullptr);
  ASSERT_EQ(read[0].arguments.size(), 2u);
  EXPECT_EQ(read[0].arguments[1].text, "later");
}

// ---- Records ------------------------------------------------------------------------------

ToFrom FullRecord() {
  // The constructor takes the server first and the client second, while the JSON writes the client
  // first; the two differing addresses show up a swap.
  ToFrom r("192.168.1.10", "192.168.1.23");
  r.clientName = "José";
  r.serverName = "Sala \"de\" Ana";
  r.maxPlayers = 6;
  r.difficulty = 2;
  r.usedSeats = 3;
  r.playSet = 11;
  r.playedCards = {4, 0, 53};
  return r;
}

TEST(ToFromRecord, TheThreeWaysToMakeOne) {
  const ToFrom empty;
  EXPECT_EQ(empty.client, "");
  EXPECT_EQ(empty.maxPlayers, 0);
  EXPECT_TRUE(empty.playedCards.empty());

  const ToFrom addressed("10.0.0.1", "10.0.0.2");
  EXPECT_EQ(addressed.server, "10.0.0.1");
  EXPECT_EQ(addressed.client, "10.0.0.2");
  EXPECT_EQ(addressed.playSet, 0);

  // The tag argument picks the constructor that carries over addresses, names, player limit and
  // difficulty, while seats, play set and cards start again from zero or empty. A plain copy keeps
  // them all, so the two are not interchangeable.
  const ToFrom room(ToFrom::RoomOf{}, FullRecord());
  EXPECT_EQ(room.client, "192.168.1.23");
  EXPECT_EQ(room.server, "192.168.1.10");
  EXPECT_EQ(room.clientName, "José");
  EXPECT_EQ(room.serverName, "Sala \"de\" Ana");
  EXPECT_EQ(room.maxPlayers, 6);
  EXPECT_EQ(room.difficulty, 2);
  EXPECT_EQ(room.usedSeats, 0);
  EXPECT_EQ(room.playSet, 0);
  EXPECT_TRUE(room.playedCards.empty());

  // The ordinary C++ copy is a whole copy.
  const ToFrom whole = FullRecord();
  EXPECT_EQ(whole.playedCards.size(), 3u);
}

TEST(ToFromRecord, ItIsWrittenWithItsKeysInFieldOrderAndInAscii) {
  const std::string json = tofrom::ToJson(FullRecord());
  EXPECT_EQ(json,
            R"({"client":"192.168.1.23","server":"192.168.1.10","clientName":"Jos\u00e9",)"
            R"("serverName":"Sala \"de\" Ana","maxPlayers":6,"difficulty":2,"usedSeats":3,)"
            R"("playSet":11,"playedCards":[4,0,53]})");
  // The cast matters where char is signed: a byte such as 0xc3 would be negative there and pass as
  // less than 128.
  for (char c : json) EXPECT_LT(static_cast<unsigned char>(c), 128);
  // An empty card list is written as [] and its key is not left out.
  EXPECT_NE(tofrom::ToJson(ToFrom()).find(R"("playedCards":[])"), std::string::npos);

  // The name comes back whole on the other side, through the 7-bit wire.
  const std::optional<ToFrom> back = tofrom::ReadToFrom(platform::osc::ToAscii(json));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, FullRecord());

  // A name that is not valid UTF-8 is written, not thrown on.
  ToFrom broken;
  // No UTF-8 sequence contains the byte 0xff. Only that the written record can be read again is
  // checked, not what the name becomes.
  broken.clientName = "a\xff";
  EXPECT_TRUE(tofrom::ReadToFrom(tofrom::ToJson(broken)));
}

TEST(ToFromRecord, TheReaderToleratesOtherWritersAndRefusesWhatIsNotARecord) {
  struct Case {
    const char* what;
    std::string json;
    bool read;
    ToFrom expected;
  };
  // The record most tolerant cases must give: fields that are missing or of a wrong type keep
  // their defaults, and the two good ones are still read.
  ToFrom some;
  some.client = "1.2.3.4";
  some.maxPlayers = 5;
  ToFrom cards;
  cards.playedCards = {1, 2};
  // Each control character becomes one "?". The rest of the terminal sequence, "[2J", is ordinary
  // text and stays.
  ToFrom named;
  named.clientName = "A?na?";
  named.serverName = "?[2JSala?";
  // The limits are 16 characters for the client's name and 20 for the server's. The first result
  // is 17 bytes long, because its last letter takes two, so a cut by bytes would split that
  // letter.
  ToFrom cut;
  cut.clientName = "Maximiliano José";
  cut.serverName = "La sala de los primo";
  // The replacement character is three bytes but counts as one, so 19 letters fit after it.
  ToFrom huge;
  huge.clientName = std::string(16, 'n');
  huge.serverName = "\xef\xbf\xbd" + std::string(19, 's');
  // A value of the wrong kind costs only its own field; text that is not one whole JSON object
  // costs the record. 4294967296 is 2 to the 32nd and would become 0 if simply cut to 32 bits, so
  // it must be dropped, not converted. The deeply nested entry is balanced, valid JSON, refused
  // for its depth: a reader that recurses 100000 levels could run out of stack.
  const std::vector<Case> cases = {
      {"missing keys", R"({"client":"1.2.3.4","maxPlayers":5})", true, some},
      {"reordered, white space", " {\n\"maxPlayers\" : 5 ,\t\"client\":\"1.2.3.4\"}\n", true, some},
      {"extra keys", R"({"x":[1,{"y":2}],"client":"1.2.3.4","maxPlayers":5,"z":null})", true, some},
      {"wrong types are absent",
       R"({"client":"1.2.3.4","maxPlayers":5,"server":7,"difficulty":"2","usedSeats":1.5,)"
       R"("playSet":true,"playedCards":{"a":1},"clientName":null})",
       true, some},
      {"numbers outside 32 bits are absent",
       R"({"client":"1.2.3.4","maxPlayers":5,"difficulty":4294967296,"usedSeats":-2147483649,)"
       R"("playSet":18446744073709551615})",
       true, some},
      {"a card list with a wrong element is absent", R"({"playedCards":[1,"2"]})", true, ToFrom()},
      {"cards", R"({"playedCards":[1,2]})", true, cards},
      {"empty object", "{}", true, ToFrom()},
      {"an array", "[1,2]", false, {}},
      {"a string", R"("client")", false, {}},
      {"a number", "7", false, {}},
      {"cut off", R"({"client":"1.2)", false, {}},
      {"empty", "", false, {}},
      {"two objects", "{}{}", false, {}},
      {"NaN", R"({"maxPlayers":NaN})", false, {}},
      {"deep nesting", "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
       false, {}},
      {"invalid UTF-8 in a text", "{\"client\":\"\xc3\x28\"}", false, {}},
      {"control characters in the names are replaced",
       R"({"clientName":"A\u0000na\n","serverName":"\u001b[2JSala\u0085"})", true, named},
      {"names are cut to what the name fields take, by characters",
       R"({"clientName":"Maximiliano Jos\u00e9 Hern\u00e1ndez","serverName":"La sala de los primos de Ana"})",
       true, cut},
      {"huge names are cut",
       "{\"clientName\":\"" + std::string(1 << 20, 'n') + "\",\"serverName\":\"\\ufffd" +
           std::string(100000, 's') + "\"}",
       true, huge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<ToFrom> r = tofrom::ReadToFrom(c.json);
    ASSERT_EQ(r.has_value(), c.read);
    // Refused texts have no record to compare, so the expected value in their rows is never looked
    // at.
    if (r) {
      EXPECT_EQ(*r, c.expected);
    }
  }
}

TEST(ToFromRecord, AListTravelsAsOneObjectWithItsElementsInOrder) {
  ToFromArrayWrapper w;
  w.elements = {FullRecord(), ToFrom("a", "b")};
  const std::string json = tofrom::ToJson(w);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the text.
  EXPECT_EQ(json.rfind(R"({"elements":[{"client":"192.168.1.23",)", 0), 0u) << json;
  const std::optional<ToFromArrayWrapper> back = tofrom::ReadWrapper(json);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, w);

  EXPECT_EQ(tofrom::ToJson(ToFromArrayWrapper{}), R"({"elements":[]})");
  // Elements that are not objects are skipped one by one and the rest are kept, unlike a card
  // list, where one wrong element drops the whole list.
  const auto odd = tofrom::ReadWrapper(R"({"elements":[1,{"client":"x"},"y"],"more":0})");
  ASSERT_TRUE(odd);
  ASSERT_EQ(odd->elements.size(), 1u);
  EXPECT_EQ(odd->elements[0].client, "x");
  // A missing list reads as an empty one, but the outer object is required: the bare array on the
  // next line is refused.
  EXPECT_TRUE(tofrom::ReadWrapper("{}")->elements.empty());
  EXPECT_FALSE(tofrom::ReadWrapper(R"([{"client":"x"}])"));
}

}  // namespace

// How a room plays travels as three keys of our own, written only when set: a full-board game's
// records are the nine keys an older phone knows. Values of another type are taken as absent.
TEST(ToFromRecord, TheRoomsPatternAndOptionsAreKeysOfOurOwnWrittenOnlyWhenSet) {
  ToFrom plain("127.0.0.2", "127.0.0.3");
  plain.playSet = 4;
  const std::string plainJson = tofrom::ToJson(plain);
  for (const char* key : {"pattern", "quickRound", "noHelps"}) {
    EXPECT_EQ(plainJson.find(key), std::string::npos) << key;
  }
  // Differs from the plain record in the three extra keys alone, so both texts must agree up to
  // the plain one's closing brace, which is why one character is left out of the comparison below.
  ToFrom ours = plain;
  ours.pattern = 4;
  ours.quickRound = true;
  ours.noHelps = true;
  const std::string json = tofrom::ToJson(ours);
  EXPECT_NE(json.find(R"("pattern":4,"quickRound":true,"noHelps":true)"), std::string::npos) << json;
  // Comparing an optional with a record is true only if it holds a value and that value is equal,
  // so a failed read fails here too.
  EXPECT_EQ(tofrom::ReadToFrom(json), ours);
  // The nine keys come first, as in the plain record.
  EXPECT_EQ(json.substr(0, plainJson.size() - 1), plainJson.substr(0, plainJson.size() - 1));
  // The rows give a string, a fraction, a number beyond 32 bits and an array as the pattern, and
  // each reads as 0. The reader checks type and width, not meaning, so -3 comes through and its
  // users must cope with it. A flag must be a real true or false: 1 and "true" do not count.
  struct Case {
    const char* text;
    std::int32_t pattern;
    bool quick;
  } cases[] = {
      {R"({"pattern":"1","quickRound":1})", 0, false},
      {R"({"pattern":1.5,"quickRound":null})", 0, false},
      {R"({"pattern":99999999999,"quickRound":"true"})", 0, false},
      {R"({"pattern":-3,"quickRound":true})", -3, true},  // a number the game takes as none
      {R"({"pattern":[1],"noHelps":{}})", 0, false},
  };
  for (const Case& c : cases) {
    const std::optional<ToFrom> r = tofrom::ReadToFrom(c.text);
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->pattern, c.pattern) << c.text;
    EXPECT_EQ(r->quickRound, c.quick) << c.text;
    // The flag is false in every row: the one that has the key gives it an object, and in the
    // others it is missing.
    EXPECT_FALSE(r->noHelps) << c.text;
  }
}
