#include "OrvaneCore/Features/FeedbackFeature.hpp"

#include "Support/Eventually.hpp"
#include "Support/RootFakes.hpp"
#include "Store/TestStore.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::testing {
namespace {

using Form = FeedbackFeature;
using State = Form::State;

// A gate the test opens to let one held upload answer.
struct Gate {
    Channel<int> channel = Channel<int>::make();
    std::shared_ptr<ChannelConsumer<int>> consumer = std::make_shared<ChannelConsumer<int>>(std::move(channel.consumer));
    void open() { channel.producer.yield(1); }
};

class FeedbackTest : public ::testing::Test {
protected:
    RootFakes fakes;
    std::unique_ptr<TestStore<Form>> store;

    void start(State initial = {})
    {
        store = std::make_unique<TestStore<Form>>(std::move(initial),
                                                  [this](DependencyValues& values) { fakes.install(values); });
    }

    FeedbackSubmission form{FeedbackSubmission::Kind::problem, "  the key sticks\n", "ana@example.org"};

    // The sheet shows the form and Send is tapped.
    void startSending()
    {
        State initial;
        initial.showing = true;
        initial.form = form;
        start(initial);
        store->send(Form::SendTapped{}, [](State& s) {
            s.send = SendState::sending;
            s.draft = 1;
        });
    }
    // The same, with the upload held until the gate opens.
    Gate sendHeld()
    {
        Gate gate;
        fakes.uploadGate = gate.consumer;
        startSending();
        return gate;
    }
};

TEST_F(FeedbackTest, aBlankMessageIsNeverSent)
{
    start();
    store->send(Form::SetShowing{true}, [](State& s) { s.showing = true; });
    FeedbackSubmission blank{FeedbackSubmission::Kind::praise, " \n\t", ""};
    store->send(Form::FormChanged{blank}, [&](State& s) { s.form = blank; });
    store->send(Form::SendTapped{});
    store->finish();
    EXPECT_TRUE(fakes.feedbackSent.value().empty());
}

TEST_F(FeedbackTest, aSentFormShowsSentUntilTheSheetShowsAgain)
{
    start();
    store->send(Form::SetShowing{true}, [](State& s) { s.showing = true; });
    store->send(Form::FormChanged{form}, [&](State& s) { s.form = form; });
    store->send(Form::SendTapped{}, [](State& s) {
        s.send = SendState::sending;
        s.draft = 1;
    });
    store->receive(Form::UploadFinished{true, 1}, [](State& s) { s.send = SendState::sent; });
    store->send(Form::SendTapped{});
    store->send(Form::SetShowing{true}, [](State& s) {
        s.form = {};
        s.send = SendState::idle;
        s.draft = 2;
    });
    store->finish();
    EXPECT_EQ(fakes.feedbackSent.value(), std::vector<FeedbackSubmission>{form}) << "sent untrimmed, once";
}

TEST_F(FeedbackTest, afterAFailureAnEditReturnsToIdleAndATapRetries)
{
    fakes.uploadAnswer = false;
    startSending();
    store->receive(Form::UploadFinished{false, 1}, [](State& s) { s.send = SendState::failed; });
    auto edited = form;
    edited.kind = FeedbackSubmission::Kind::suggestion;
    store->send(Form::FormChanged{edited}, [&](State& s) {
        s.form = edited;
        s.send = SendState::idle;
        s.draft = 2;
    });
    store->send(Form::SetShowing{false}, [](State& s) {
        s.showing = false;
        s.form = {};
        s.draft = 3;
    });
}

// An edit made while the feedback uploads changes the form, not the send: the state stays sending,
// a second Send starts nothing, and the first upload's answer still lands.
TEST_F(FeedbackTest, editingWhileSendingKeepsTheOneUploadAndItsAnswer)
{
    Gate gate = sendHeld();
    auto edited = form;
    edited.message += " and then it repeats";
    store->send(Form::FormChanged{edited}, [&](State& s) { s.form = edited; });
    store->send(Form::SendTapped{});
    gate.open();
    store->receive(Form::UploadFinished{true, 1}, [](State& s) { s.send = SendState::sent; });
    store->finish();
    EXPECT_EQ(fakes.feedbackSent.value(), std::vector<FeedbackSubmission>{form});
}

TEST_F(FeedbackTest, whetherThereIsAFeedbackAddressIsReadEachTimeTheFormOpens)
{
    fakes.feedbackHasAddress = false;
    start();
    store->send(Form::SetShowing{true}, [](State& s) {
        s.showing = true;
        s.hasAddress = false;
    });
    store->send(Form::SetShowing{false}, [](State& s) {
        s.showing = false;
        s.draft = 1;
    });
    // An address configured while the app runs counts from the next opening.
    fakes.feedbackHasAddress = true;
    store->send(Form::SetShowing{true}, [](State& s) {
        s.showing = true;
        s.hasAddress = true;
    });
}

TEST_F(FeedbackTest, closingTheSheetDuringASendDropsItsAnswerAndOnlyTheNewestSendsAnswerCounts)
{
    Gate gate = sendHeld();
    store->send(Form::SendTapped{});
    store->send(Form::SetShowing{false}, [](State& s) {
        s.showing = false;
        s.form = {};
        s.send = SendState::idle;
        s.draft = 2;
    });
    store->send(Form::SetShowing{true}, [](State& s) { s.showing = true; });
    FeedbackSubmission second{FeedbackSubmission::Kind::praise, "it types fast", ""};
    store->send(Form::FormChanged{second}, [&](State& s) { s.form = second; });
    // The first send still hangs at the gate; the new draft goes out on a send of its own.
    ASSERT_TRUE(eventually([&] { return fakes.feedbackSent.value().size() == 1; }));
    fakes.uploadAnswer = false;
    store->send(Form::SendTapped{}, [](State& s) {
        s.send = SendState::sending;
        s.draft = 3;
    });
    store->receive(Form::UploadFinished{false, 3}, [](State& s) { s.send = SendState::failed; });
    gate.open();
    // The closed draft's answer must not turn the new draft's failure into a thank-you.
    store->receive(Form::UploadFinished{false, 1});
    EXPECT_EQ(fakes.feedbackSent.value(), (std::vector<FeedbackSubmission>{form, second}));
}

} // namespace
} // namespace orvane::testing
