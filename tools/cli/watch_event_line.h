#pragma once

#include <QString>

#include "protocol/watch/watch_event.h"

// One watch event as vemo-cli writes it: a line for people, or one JSON object with the keys
// time, event, interface, mac, ip, name, model, version, field, old, new, macs in this order
// (every key on every line; texts empty where the event has none).
QString WatchEventText(const WatchEvent& event, bool withTime);
QString WatchEventJson(const WatchEvent& event);
