// The message sender: it owns what it is given, delivers in order when pumped, lets a repeat replace the
// message it repeats in its place, delivers at once when asked, and frees every message it took.
#include "jkflow/msg_sender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jsys/report.h"

namespace {

// A message whose destruction is counted; `subject` tells repeats apart.
class CountedMessage : public JtMessage {
 public:
  // `freed` is only borrowed: the counter must still exist when the message is deleted, which may
  // be as late as the sender's own destruction.
  CountedMessage(unsigned int type, unsigned int subject, unsigned int* freed)
      : JtMessage(type), subject_(subject), freed_(freed) {}
  // The sender deletes through a JtMessage pointer; the virtual destructor brings that delete here
  // to be counted.
  ~CountedMessage() override { ++*freed_; }

  unsigned int subject() const { return subject_; }

 private:
  unsigned int subject_;
  unsigned int* freed_;
};

// Matches the default repeat key, which is the type: messages called the same here share a type
// and so a key, and the sender will find them. The casts require that both messages are
// CountedMessage objects.
bool sameTypeAndSubject(JtMessage* queued, JtMessage* sent) {
  return queued->type() == sent->type() &&
         static_cast<CountedMessage*>(queued)->subject() == static_cast<CountedMessage*>(sent)->subject();
}

// Keeps the subjects it heard.
class SubjectListener : public JtMsgListener {
 public:
  // Copies the subject out, because the message is freed once the delivery is over. It may only be
  // registered where CountedMessage objects are sent.
  void receive(const JtMessage& message) override {
    subjects.push_back(static_cast<const CountedMessage&>(message).subject());
  }
  std::vector<unsigned int> subjects;
};

// Reduces what was heard to the types in delivery order, so that one comparison checks both
// content and order.
std::vector<unsigned int> typesHeard(const JtMsgRecorder& recorder) {
  std::vector<unsigned int> types;
  for (const JtMsgRecorder::Heard& heard : recorder.heard()) types.push_back(heard.type);
  return types;
}

// Each test gets its own sender, so nothing waits or listens from an earlier test as it could in
// the process-wide one.
class MsgSenderTest : public ::testing::Test {
 protected:
  // The caller owns the result until it is handed to a sender, which then does the delete.
  CountedMessage* message(unsigned int type, unsigned int subject = 0) {
    return new CountedMessage(type, subject, &freed_);
  }

  JtMsgSender sender_;
  JtMsgRecorder recorder_;
  unsigned int freed_ = 0;
};

TEST_F(MsgSenderTest, QueuedMessagesReachTheListenersInOrderWhenPumpedAndAreThenFreed) {
  sender_.addListener(&recorder_);
  // Added a second time on purpose: if the listener were kept twice, each type below would be
  // heard twice.
  sender_.addListener(&recorder_);
  sender_.send(message(3), false, nullptr);
  sender_.send(message(1), false, nullptr);
  sender_.send(message(2), false, nullptr);
  EXPECT_TRUE(recorder_.heard().empty());
  EXPECT_EQ(sender_.waiting(), 3u);
  sender_.pump();
  EXPECT_EQ(typesHeard(recorder_), (std::vector<unsigned int>{3, 1, 2}));
  EXPECT_EQ(freed_, 3u);
  EXPECT_EQ(sender_.waiting(), 0u);
  // The first pump emptied the queue, so this one delivers nothing and the count stays at 3.
  sender_.pump();
  EXPECT_EQ(recorder_.heard().size(), 3u);
}

TEST_F(MsgSenderTest, MessagesNobodyListensToAreTakenAndFreed) {
  sender_.send(message(0), false, nullptr);
  // Type 6 goes out at once and is freed although nobody listens, while type 0 keeps waiting.
  sender_.send(message(6), true, nullptr);
  EXPECT_EQ(freed_, 1u);
  EXPECT_EQ(sender_.waiting(), 1u);
  sender_.pump();
  EXPECT_EQ(freed_, 2u);
  // A null message is neither queued nor counted.
  sender_.send(nullptr, false, nullptr);
  EXPECT_EQ(sender_.waiting(), 0u);
}

TEST_F(MsgSenderTest, ARepeatReplacesTheQueuedMessageInItsPlace) {
  SubjectListener listener;
  sender_.addListener(&listener);
  sender_.send(message(0, 10), false, &sameTypeAndSubject);
  sender_.send(message(1, 20), false, &sameTypeAndSubject);
  sender_.send(message(0, 30), false, &sameTypeAndSubject);
  // Without a test function the message is queued and not compared with those waiting. The queue
  // now holds the subjects 10, 20, 30 and 11.
  sender_.send(message(0, 11), false, nullptr);
  EXPECT_EQ(freed_, 0u);
  CountedMessage* repeat = message(0, 10);
  // Matches type 0 with subject 10 at place 0. The subject 30 has the same key but fails the test,
  // and the old message is deleted while the length stays 4.
  sender_.send(repeat, false, &sameTypeAndSubject);
  EXPECT_EQ(freed_, 1u) << "the message repeated is freed at once";
  EXPECT_EQ(sender_.waiting(), 4u);
  sender_.send(message(1, 10), false, nullptr);
  sender_.pump();
  EXPECT_EQ(listener.subjects, (std::vector<unsigned int>{10, 20, 30, 11, 10}));
  // Five messages were delivered and one was replaced, which makes six frees.
  EXPECT_EQ(freed_, 6u);
}

TEST_F(MsgSenderTest, ARepeatOfSeveralWaitingMessagesReplacesTheEarliest) {
  SubjectListener listener;
  sender_.addListener(&listener);
  sender_.send(message(2, 5), false, nullptr);
  sender_.send(message(0, 7), false, nullptr);
  sender_.send(message(0, 7), false, nullptr);
  // Shares its key with the two messages of subject 7 but equals neither, so it is appended as the
  // fourth.
  sender_.send(message(0, 8), false, &sameTypeAndSubject);
  // Both messages of subject 7 match, at places 1 and 2. One is replaced, so four still wait.
  sender_.send(message(0, 7), false, &sameTypeAndSubject);
  EXPECT_EQ(sender_.waiting(), 4u);
  sender_.pump();
  // The pump dropped the key table with the queue. A place left over from before would point into
  // a queue that is now empty.
  sender_.send(message(0, 7), false, &sameTypeAndSubject);
  EXPECT_EQ(sender_.waiting(), 1u) << "nothing waits for a repeat once the sender was pumped";
  sender_.pump();
  EXPECT_EQ(listener.subjects, (std::vector<unsigned int>{5, 7, 7, 8, 7}));
  // Four deliveries, one more after the second pump and one replacement give six.
  EXPECT_EQ(freed_, 6u);
}

TEST_F(MsgSenderTest, AMessageSentAtOnceIsDeliveredBeforeThoseWaiting) {
  sender_.addListener(&recorder_);
  sender_.send(message(1), false, nullptr);
  // Passes the waiting type 1 without disturbing it: only type 6 has been heard and freed before
  // the pump.
  sender_.send(message(6), true, nullptr);
  EXPECT_EQ(typesHeard(recorder_), (std::vector<unsigned int>{6}));
  EXPECT_EQ(freed_, 1u);
  sender_.pump();
  EXPECT_EQ(typesHeard(recorder_), (std::vector<unsigned int>{6, 1}));
}

// For each message below type 10, removes another listener and sends a message of type 10 more.
class ChattyListener : public JtMsgListener {
 public:
  ChattyListener(JtMsgSender& sender, JtMsgListener* other, unsigned int* freed)
      : sender_(sender), other_(other), freed_(freed) {}
  void receive(const JtMessage& message) override {
    // Ends the chain: an answer has type 10 or more and is not answered again, otherwise every
    // pump would leave new messages waiting.
    if (message.type() >= 10) return;
    sender_.removeListener(other_);
    sender_.send(new CountedMessage(message.type() + 10, 0, freed_), false, nullptr);
  }

 private:
  JtMsgSender& sender_;
  JtMsgListener* other_;
  unsigned int* freed_;
};

TEST_F(MsgSenderTest, MessagesSentDuringAPumpWaitForTheNextAndRemovedListenersHearNoMore) {
  ChattyListener chatty(sender_, &recorder_, &freed_);
  // The order of these two registrations matters: the chatty listener is told first and removes
  // the recorder before the recorder's turn in the same delivery.
  sender_.addListener(&chatty);
  sender_.addListener(&recorder_);
  sender_.send(message(1), false, nullptr);
  sender_.send(message(2), false, nullptr);
  sender_.pump();
  EXPECT_TRUE(recorder_.heard().empty());
  // Types 1 and 2 were answered with 11 and 12, which were queued during the pump and not
  // delivered by it.
  EXPECT_EQ(sender_.waiting(), 2u);
  sender_.addListener(&recorder_);
  sender_.pump();
  EXPECT_EQ(typesHeard(recorder_), (std::vector<unsigned int>{11, 12}));
  EXPECT_EQ(sender_.waiting(), 0u);
  // Two original messages and two answers have been freed.
  EXPECT_EQ(freed_, 4u);
}

// No pump runs here, so both frees can only come from the sender's destructor at the end of the
// inner block.
TEST_F(MsgSenderTest, TheSenderFreesWhatIsStillWaitingWhenDestroyed) {
  {
    JtMsgSender local;
    local.send(message(1), false, nullptr);
    local.send(message(2), false, nullptr);
  }
  EXPECT_EQ(freed_, 2u);
}

// A message whose destruction is counted from any thread.
class SharedCountedMessage : public JtMessage {
 public:
  // The counter is atomic because refused messages are deleted on the threads that sent them,
  // several at a time.
  SharedCountedMessage(unsigned int type, std::atomic<unsigned int>* freed) : JtMessage(type), freed_(freed) {}
  ~SharedCountedMessage() override { freed_->fetch_add(1); }

 private:
  std::atomic<unsigned int>* freed_;
};

// The hook is a plain function with no object of its own, so the reports go to file scope; the
// lock is needed as several threads report at once.
std::mutex reportsLock;
std::vector<std::string> reports;
void recordReport(const char* text) {
  const std::lock_guard<std::mutex> hold(reportsLock);
  reports.emplace_back(text);
}

TEST_F(MsgSenderTest, OtherThreadsAreRefusedWithAReportAndWhatTheySendIsFreed) {
  sender_.addListener(&recorder_);
  reports.clear();
  const JIF_ReportHook previous = JIF_SetReportHook(recordReport);
  constexpr unsigned int kThreads = 4, kSends = 50;
  std::atomic<unsigned int> freed{0};
  std::vector<std::thread> threads;
  for (unsigned int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Even sends ask for delivery at once and odd ones for queueing, so the refusal is tried for
      // both kinds.
      for (unsigned int i = 0; i < kSends; ++i) sender_.send(new SharedCountedMessage(t, &freed), i % 2 == 0, nullptr);
      sender_.pump();
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Put back only after the joins, so every report of the threads reaches the recording hook.
  JIF_SetReportHook(previous);
  EXPECT_EQ(freed.load(), kThreads * kSends);
  EXPECT_EQ(sender_.waiting(), 0u);
  EXPECT_TRUE(recorder_.heard().empty());
  // Each thread reports 50 sends and one pump: 4 * 51 = 204 reports, of which 200 name the send.
  ASSERT_EQ(reports.size(), kThreads * (kSends + 1));
  unsigned int sends = 0;
  for (const std::string& report : reports) sends += report.find("JtMsgSender::send") != std::string::npos;
  EXPECT_EQ(sends, kThreads * kSends);
  sender_.send(message(9), true, nullptr);
  EXPECT_EQ(typesHeard(recorder_), std::vector<unsigned int>{9}) << "the host thread still sends";
}

TEST(MsgSenderProcessTest, TheProcessHasOneSenderAndMessagesNameTheirClass) {
  EXPECT_EQ(&JtMsgSender::theSender(), &JtMsgSender::theSender());
  JtMsgRecorder recorder;
  JtMsgSender::theSender().addListener(&recorder);
  JtMsgSender::theSender().send(new JtMessage(7), true, nullptr);
  // The process-wide sender outlives this local recorder and would otherwise keep a dangling
  // pointer to it.
  JtMsgSender::theSender().removeListener(&recorder);
  ASSERT_EQ(recorder.heard().size(), 1u);
  EXPECT_EQ(recorder.heard()[0].type, 7u);
  EXPECT_EQ(std::string(recorder.heard()[0].className), "JtMessage");
  JtQueuePacket packet;
  packet.word(5);
  JtQueuePacket copy(packet);
  EXPECT_EQ(copy.word(), 5u);
  EXPECT_EQ(std::string(copy.className()), "JtQueuePacket");
}

}  // namespace
