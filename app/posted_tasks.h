#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace kurvo {

// Tasks posted to run once the present handler has returned, for window
// ports that have no message loop of their own to run them.
class PostedTasks {
public:
    void post(std::function<void()> task) { tasks_.push_back(std::move(task)); }

    // Runs what was posted, as the message loop does once a handler has
    // returned; tasks posted meanwhile run too.
    void run_all()
    {
        while (!tasks_.empty()) {
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            task();
        }
    }

    std::size_t size() const { return tasks_.size(); }

private:
    std::deque<std::function<void()>> tasks_;
};

}  // namespace kurvo
