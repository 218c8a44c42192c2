#pragma once
// The notification types of the network component: one record, or a list of records.
// Subscribers are called at once, in subscription order, before the raising operation goes on.
#include <vector>

#include "net/ToFrom.h"
#include "platform/event.h"

class MessageEvent : public platform::Event<const ToFrom&> {};

class ArrayMessageEvent : public platform::Event<const std::vector<ToFrom>&> {};
