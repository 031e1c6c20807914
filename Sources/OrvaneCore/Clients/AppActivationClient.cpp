/*
 * Passes each activation report on to every subscribed stream, under one mutex that also covers
 * new subscriptions.
 */
#include "OrvaneCore/Clients/AppActivationClient.hpp"

#include <algorithm>

namespace orvane {

void AppActivationClient::Source::activated()
{
    std::lock_guard lock(mutex_);
    // The predicate does the sending: a yield that returns false marks a stream that has ended,
    // and its producer is dropped in the same pass.
    std::erase_if(subscribers_, [](const ChannelProducer<Activation>& producer) { return !producer.yield({}); });
}

ChannelConsumer<AppActivationClient::Activation> AppActivationClient::Source::subscribe()
{
    auto channel = Channel<Activation>::make();
    std::lock_guard lock(mutex_);
    subscribers_.push_back(channel.producer);
    return std::move(channel.consumer);
}

AppActivationClient AppActivationClient::of(std::shared_ptr<Source> source)
{
    return {.activations = [source = std::move(source)] { return source->subscribe(); }};
}

} // namespace orvane
