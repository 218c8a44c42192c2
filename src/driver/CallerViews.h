#pragma once
// What the headless driver's dump tells of the table's caller: its screen, the call record and
// the board check, each as a player sees it (card names rather than picture keys).
#include <nlohmann/json_fwd.hpp>

class BoardCheck;
class CallRecord;
class TableCaller;
class VerseSetting;

namespace driver {

// `dump caller`: shown, the card and its verse, the count, the pace, paused or held, the
// countdown's number, the deck's end, the question before ending, the printing's answer.
nlohmann::json CallerView(const TableCaller& caller, const VerseSetting& texts);
// `dump record`: open, the count, which view is up, the called cards in call order and the
// catalogue numbers (from 1) the grid lights.
nlohmann::json RecordView(const CallRecord& record, const VerseSetting& texts);
// `dump check`: open, the number typed, the verdict, the board's title and its cells with
// their marks.
nlohmann::json CheckView(const BoardCheck& check, const VerseSetting& texts);

}  // namespace driver
