// Discovery's part in a game that goes on past a phone that died: a player that takes its seat
// back ("/server/resume"), and a host that started again and goes on with the room it kept.
#include <algorithm>

#include "net/Discovery.h"
#include "platform/fault.h"
#include "platform/log.h"
#include "rules/Pattern.h"

using platform::osc::Message;

bool Discovery::GameInProgress() const {
  return Hosting() && hostRoom.dealt() && hostRoom.winner().empty() && winnerIP.empty();
}

bool Discovery::SeatsToTakeBack() const { return Hosting() && hostRoom.dealt(); }

void Discovery::RestoreRoom(room::HostRoom room) {
  hostRoom = std::move(room);
  // The room's game goes on with its pattern (a quick round's length is not kept: the rest of
  // the deck is called).
  roomPattern = rules::Number(hostRoom.pattern());
  playedPattern = roomPattern;
  winnerIP.clear();
  stopSent = ToFrom();
  clients.Clear();
  clientsThatAreReady.Clear();
  for (const room::HostRoom::Seat& seat : hostRoom.seats()) {
    ToFrom record(localIP, seat.address);
    record.clientName = seat.name;
    record.serverName = serverName;
    record.maxPlayers = maxPlayers;
    record.difficulty = difficulty;
    clients.Add(record);
    if (seat.ready) clientsThatAreReady.Add(record);
  }
  // The game is under way: no scan finds the room as one to join, and no join is taken.
  IsServing = false;
  IsAcceptingClients = false;
}

// ---- Player side -----------------------------------------------------------------------------

void Discovery::SendResume2ServerMsg(const std::string& server, const std::string& roomId,
                                     const std::string& token) {
  const ToFrom* found = servers.Find(server);
  if (found == nullptr) throw platform::Fault("no room found at " + server);
  // The seat as it was: dealt, so ready; its messages are the room's from now on.
  playerSeat = room::PlayerSeat{server, roomId, token, true};
  joinedServerIP = server;
  seated_ = readied_ = true;
  resumeAnswered_ = false;
  ToFrom record = ListedRecord(*found);
  record.room = roomId;
  record.seat = token;
  SendCopies([this, server, record] {
    if (joinedServerIP == server && !resumeAnswered_) {
      SendOSCMessage(record, SERVER_RESUME, server);
    }
  }, kRepeats, kRepeatGap);
}

// ---- Host side -------------------------------------------------------------------------------

void Discovery::ServerResumeHandler(const Message& message) {
  std::optional<ToFrom> record = RecordFromItsSender(message, &ToFrom::client);
  if (!record) return;
  const std::string& client = record->client;
  // The game of this room, under way or won already (the seat then hears it lost).
  if (!Hosting() || !hostRoom.dealt() || record->room != hostRoom.id()) {
    platform::log::Line("Resume refused from " + client + ": not the game under way here");
    return;
  }
  // Where the seat sat until now: the token names it.
  std::string former;
  for (const room::HostRoom::Seat& s : hostRoom.seats()) {
    if (record->seat && !record->seat->empty() && s.speaksTokens && s.token == *record->seat) {
      former = s.address;
    }
  }
  const room::HostRoom::Seat* seat = hostRoom.Resume(WordOf(*record));
  if (seat == nullptr) {
    platform::log::Line("Resume refused from " + client + ": no seat dealt a board is its");
    return;
  }
  platform::log::Line("Client resumed its seat From: " + client);
  const bool wasReady = clientsThatAreReady.Contains(former) || seat->ready;
  if (former != client) {
    clients.Remove(former);
    clientsThatAreReady.Remove(former);
  }
  ToFrom listed = ListedRecord(*record);
  listed.server = localIP;
  clients.Put(listed);
  if (wasReady) clientsThatAreReady.Put(listed);

  // The seat's start, then everything called so far; once the game is won, its stop too.
  ToFrom start = FromThisRoom(ToFrom());
  start.playSet = seat->board;
  start.difficulty = difficulty;
  TellTheRoomsWays(start);
  ToFrom calls = FromThisRoom(ToFrom());
  calls.playedCards = hostRoom.called();
  const bool lost = !winnerIP.empty() && winnerIP != former && winnerIP != client;
  const ToFrom stop = stopSent;
  SendCopies([this, start, calls, client, lost, stop] {
    SendOSCMessage(start, CLIENT_GAME_START, client);
    if (!calls.playedCards.empty()) SendOSCMessage(calls, CLIENT_GAME_PLAY_CARD, client);
    if (lost) SendOSCMessage(stop, CLIENT_GAME_STOP, client);
  }, kRepeats, kStartRepeatGap);
  OnClientResumed.Invoke(listed);
}
