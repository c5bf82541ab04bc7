#pragma once
// The engine's record switch. The headless services keep what happened (view-controller
// events, sounds played, files written, style requests, colour and style histories) so that a
// test can ask for it; a running app would only pile those lists up for as long as it runs.
// So they record only while the switch is on: off by default (the app), turned on by the test
// fixture. What a service does never depends on it, only what it keeps for the asking.
//
// The log's own entries follow `log_service::start_recording`, which tests turn on as well.

namespace engine {

class record_switch {
public:
    void record(bool on) { on_ = on; }
    bool recording() const { return on_; }

private:
    bool on_ = false;
};

record_switch& recorder();

// True while the switch is on; for the recorders' `if (recording()) list.push_back(...)`.
inline bool recording() { return recorder().recording(); }

}  // namespace engine
