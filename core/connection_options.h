#pragma once
// The settings of a message connection and of the links under its session, apart from the
// connection itself so that its owners can hold and change them without the transport's
// headers.
#include <memory>

namespace Velmo::Core {

struct LinkTraffic;  // core/connection.h

// Periods of the links under a session, in seconds (StickyConnection::Timings).
struct LinkTimings {
  double keepAliveTime = 4;        // keep-alive and silence-check period of each link
  double linkDisconnectTime = 13;  // silence limit of each link
  double resumeRetryDelay = 2;     // wait before the next resume attempt
};

// GameConnection::Options.
struct GameConnectionOptions {
  double resumeWindow = 30;              // the session's resume window, seconds
  double senderIdleTime = 10;            // the sender thread ends after this long without work
  float flushPeriod = 1.0f / 30.0f;      // FlushIfDue flushes once its clock is above this
  LinkTimings link;                      // keep-alive, link silence limit, resume retry delay
  std::shared_ptr<LinkTraffic> traffic;  // counts the links' bytes (a counter of its own when none)
};

}  // namespace Velmo::Core
