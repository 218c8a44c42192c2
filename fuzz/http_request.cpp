// Bytes from a phone's browser, read as the web table's server reads a request's head (its
// parser, with its limits) and answered as the server answers it. Whatever comes, the parser
// reads or refuses it, an answer names only a listed file or the short page, no header of it
// holds a line break, and a WebSocket opens only at /ws from our own page. The first byte picks
// the head's size limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "web/Http.h"

namespace {

const web::Options& TableOptions() {
  static const web::Options options = [] {
    web::Options o;
    o.address = "127.0.0.2";
    o.port = 7000;
    o.roomCode = "ABCD";
    o.files = {{"/index.html", "text/html; charset=utf-8", "<!doctype html>"},
               {"/style.css", "text/css; charset=utf-8", "body{}"},
               {"/app.js", "text/javascript; charset=utf-8", "export {};"}};
    o.otherPage = "<!doctype html><p>Escanea</p>";
    return o;
  }();
  return options;
}

bool HasLineBreak(std::string_view text) {
  return text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos;
}

void Check(const web::Answer& answer, const web::RequestHead& head, const web::Options& o) {
  if (answer.openWebSocket) {
    if (answer.status != 101 || web::PathOf(head.target) != "/ws" || !web::SameOrigin(head, 7000)) {
      fuzzing::Broken();
    }
    return;
  }
  if (answer.headers.empty() || answer.headers[0].first != "Content-Type") fuzzing::Broken();
  for (const auto& [name, value] : answer.headers) {
    if (HasLineBreak(name) || HasLineBreak(value)) fuzzing::Broken();
  }
  if (answer.status == 200) {
    bool listed = answer.body == &o.otherPage;
    for (const web::File& f : o.files) listed = listed || answer.body == &f.body;
    if (!listed) fuzzing::Broken();
    const web::File* file = web::RouteFile(web::PathOf(head.target), o);
    if (file && file->path != web::PathOf(head.target) && web::PathOf(head.target) != "/ABCD") {
      fuzzing::Broken();
    }
  } else if (answer.status < 400 || answer.body == nullptr) {
    fuzzing::Broken();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Quiet();
  if (size == 0) return 0;
  web::Limits limits;
  limits.maxHeaderBytes = 64 + static_cast<std::size_t>(data[0]) * 32;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const web::ParsedHead parsed = web::ParseHead(bytes, limits);
  if (parsed.head && parsed.refusal != 0) fuzzing::Broken();
  if (parsed.refusal != 0) {
    if (parsed.refusal != 400 && parsed.refusal != 413 && parsed.refusal != 431) fuzzing::Broken();
    Check(web::Refuse(parsed.refusal), {}, TableOptions());
    return 0;
  }
  if (!parsed.head) return 0;
  const web::RequestHead& head = *parsed.head;
  Check(web::Respond(head, TableOptions(), 7000), head, TableOptions());
  web::ContentSecurityPolicy(head.host);
  return 0;
}
