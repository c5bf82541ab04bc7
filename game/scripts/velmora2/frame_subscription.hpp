#pragma once
// A frame handler attached to the engine's frame loop for as long as its owner lives. The
// engine answers bare connection ids today; this member turns one into a scoped handle.
//
// The loop it was attached to must still be the engine's when the owner goes: game records
// are dropped before the engine services (the app and the test fixtures do it in that order).
// Should the engine have been rebuilt first, the handle leaves the new loop alone.

#include <functional>
#include <utility>

#include "engine/core/connections.hpp"
#include "engine/core/frame_loop.hpp"

namespace velmora2 {

class frame_subscription {
public:
    frame_subscription() = default;
    explicit frame_subscription(std::function<void(double)> handler)
        : loop_(&engine::frames()), id_(loop_->connect(std::move(handler))) {}
    ~frame_subscription() { disconnect(); }

    frame_subscription(const frame_subscription&) = delete;
    frame_subscription& operator=(const frame_subscription&) = delete;
    frame_subscription(frame_subscription&& other) noexcept
        : loop_(std::exchange(other.loop_, nullptr)), id_(std::exchange(other.id_, 0)) {}
    frame_subscription& operator=(frame_subscription&& other) noexcept {
        if (this != &other) {
            disconnect();
            loop_ = std::exchange(other.loop_, nullptr);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }

    void disconnect() {
        if (!loop_) return;
        if (loop_ == &engine::frames()) loop_->disconnect(id_);
        loop_ = nullptr;
        id_ = 0;
    }

private:
    engine::frame_loop* loop_ = nullptr;
    engine::connection_id id_ = 0;
};

}  // namespace velmora2
