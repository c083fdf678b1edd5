// A notification sink that records what the controller asked of it.
#pragma once

#include "app/controller/NotificationSink.h"

#include <vector>

namespace pomelet::test {

class FakeNotificationSink final : public NotificationSink
{
public:
    struct Post
    {
        QString title;
        QString body;
        bool operator==(const Post &) const = default;
    };

    void requestAuthorization() override { ++authorizationRequests; }
    void post(const QString &title, const QString &body) override
    {
        posts.push_back({title, body});
    }

    int authorizationRequests = 0;
    std::vector<Post> posts;
};

} // namespace pomelet::test
