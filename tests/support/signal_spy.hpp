#pragma once
// A signal spy for tests: connects to a signal (an engine `native_signal`, a native
// `signal_proxy`, or anything with `connect(handler)` answering an id and `disconnect(id)`)
// and records every notification's arguments in order. It disconnects when it goes.
//
//     velmora_test::signal_spy<> stats(player->getStatsChangedSignalProxy());
//     ...
//     EXPECT_EQ(stats.count(), 1u);

#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

namespace velmora_test {

template <class... Args>
class signal_spy {
public:
    using call = std::tuple<std::decay_t<Args>...>;

    template <class Signal>
    explicit signal_spy(const Signal& signal) {
        auto calls = calls_;
        auto id = signal.connect([calls](Args... args) { calls->emplace_back(args...); });
        if constexpr (requires { signal.signal(); }) {
            disconnect_ = [proxy = signal, id] { proxy.disconnect(id); };  // a proxy shares its signal
        } else {
            disconnect_ = [&signal, id] { signal.disconnect(id); };  // the signal outlives the spy
        }
    }
    ~signal_spy() {
        if (disconnect_) disconnect_();
    }
    signal_spy(const signal_spy&) = delete;
    signal_spy& operator=(const signal_spy&) = delete;

    std::size_t count() const { return calls_->size(); }
    const std::vector<call>& calls() const { return *calls_; }
    const call& last() const { return calls_->back(); }
    void clear() { calls_->clear(); }
    // Stops listening now (when the signal goes before the spy).
    void detach() { disconnect_ = nullptr; }

private:
    std::shared_ptr<std::vector<call>> calls_ = std::make_shared<std::vector<call>>();
    std::function<void()> disconnect_;
};

}  // namespace velmora_test
