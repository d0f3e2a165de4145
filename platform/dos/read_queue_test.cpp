// Tests of the reading ahead's queue as a plain value: tables of events
// (the walk reads, passes and takes; workers start and finish) and what
// each must give.
#include "platform/dos/read_queue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace w16::dosfs {
namespace {

// A listing of `count` entries at `path`, of which those in `dirs` are
// subdirectories.
std::shared_ptr<const Listing> listing(const std::string& path,
                                       std::uint32_t count,
                                       const std::vector<std::uint32_t>& dirs) {
  auto l = std::make_shared<Listing>();
  l->host_path = path;
  l->entries.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    Entry& e = l->entries[i];
    e = Entry{};
    e.name_at = std::uint32_t(l->names.size());
    l->names += "e" + std::to_string(i);
    l->names += '\0';
    e.attrib = dos::FA_ARCH;
  }
  for (std::uint32_t d : dirs) {
    l->entries[d].attrib = dos::FA_DIREC;
    l->entries[d].dir_info = std::uint32_t(l->subdirs.size());
    l->subdirs.push_back(DirStamp{});
  }
  return l;
}

std::shared_ptr<OpenDir> dir() { return std::make_shared<OpenDir>(-1); }

enum Op { kWalkRead, kPass, kTake, kStart, kFinish, kForget, kClear };
using Found = ReadQueue::Found;

struct Event {
  Op op;
  Route route;  // kStart: the job expected ({} = none may start)
  // kWalkRead, kFinish: the listing read there (entries, subdirectories;
  // no entries: nothing read); kForget: its path.
  std::uint32_t count = 0;
  std::vector<std::uint32_t> dirs = {};
  Found found = Found::kNothing;  // kTake
  std::string path = {};          // kFinish, kForget
};

// Runs `events` on a fresh queue; every change is checked against the
// invariants in builds with W16_CHECKS, and here at each step too.
void run(const std::vector<Event>& events) {
  ReadQueue q;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    SCOPED_TRACE("event " + std::to_string(i));
    switch (e.op) {
      case kWalkRead:
        q.walk_read(e.route, listing(e.path, e.count, e.dirs), dir(), 1);
        break;
      case kPass:
        q.pass_to(e.route);
        break;
      case kTake: {
        q.pass_to(e.route);
        ReadQueue::Reading r;
        EXPECT_EQ(q.take(e.route, &r), e.found);
        if (e.found == Found::kReady) {
          EXPECT_EQ(r.path, e.path);
        }
        break;
      }
      case kStart: {
        ReadQueue::Job job;
        const bool started = q.start(&job);
        EXPECT_EQ(started, !e.route.empty());
        if (started) {
          EXPECT_EQ(job.route, e.route);
          EXPECT_EQ(job.dev, 1u);
        }
        break;
      }
      case kFinish: {
        ReadQueue::Reading r;
        r.path = e.path;
        if (e.count > 0) r.listing = listing(e.path, e.count, e.dirs);
        r.dir = dir();
        q.finish(e.route, std::move(r));
        break;
      }
      case kForget:
        q.forget(e.path);
        break;
      case kClear:
        q.clear();
        break;
    }
    q.check();
  }
}

TEST(ReadQueueTest, JobsComeInTheWalksDepthFirstOrder) {
  // C: root (route {3}) has subdirectories at 0 and 2; the first of them
  // has one at 1, read before the root's second.
  run({
      {kWalkRead, {3}, 3, {0, 2}, Found::kNothing, "/r"},
      {kStart, {3, 0}},
      {kStart, {3, 2}},
      {kStart, {}},  // nothing left
      {kFinish, {3, 0}, 2, {1}, Found::kNothing, "/r/e0"},
      {kStart, {3, 0, 1}},
      {kFinish, {3, 2}, 1, {}, Found::kNothing, "/r/e2"},
      {kFinish, {3, 0, 1}, 1, {}, Found::kNothing, "/r/e0/e1"},
      {kTake, {3, 0}, 0, {}, Found::kReady, "/r/e0"},
      {kTake, {3, 0, 1}, 0, {}, Found::kReady, "/r/e0/e1"},
      {kTake, {3, 2}, 0, {}, Found::kReady, "/r/e2"},
  });
}

TEST(ReadQueueTest, WhatTheWalkFinds) {
  run({
      {kWalkRead, {3}, 4, {0, 1, 2, 3}, Found::kNothing, "/r"},
      {kStart, {3, 0}},
      {kStart, {3, 1}},
      // Being read: the walk waits for it.
      {kTake, {3, 0}, 0, {}, Found::kBeingRead},
      {kFinish, {3, 0}, 1, {}, Found::kNothing, "/r/e0"},
      {kTake, {3, 0}, 0, {}, Found::kReady, "/r/e0"},
      // Taken once only.
      {kTake, {3, 0}, 0, {}, Found::kNothing},
      // Not started yet: the walk reads it itself, and it is off the
      // queue; the one after it is still read.
      {kTake, {3, 2}, 0, {}, Found::kNothing},
      {kStart, {3, 3}},
      {kStart, {}},
      // {3, 1}, passed while it was read, is thrown away when it ends.
      {kFinish, {3, 1}, 1, {}, Found::kNothing, "/r/e1"},
      {kFinish, {3, 3}, 1, {}, Found::kNothing, "/r/e3"},
      {kTake, {3, 3}, 0, {}, Found::kReady, "/r/e3"},
  });
}

TEST(ReadQueueTest, PassingDropsWhatComesBeforeAndTheWalksOwnReadingReplaces) {
  run({
      {kWalkRead, {3}, 3, {0, 1, 2}, Found::kNothing, "/r"},
      {kStart, {3, 0}},
      {kFinish, {3, 0}, 2, {0, 1}, Found::kNothing, "/r/e0"},
      {kStart, {3, 0, 0}},
      {kStart, {3, 0, 1}},
      {kFinish, {3, 0, 1}, 1, {}, Found::kNothing, "/r/e0/e1"},
      // The walk is in {3, 1} now: everything of {3, 0} goes, the reading
      // under way of {3, 0, 0} when it ends.
      {kPass, {3, 1}},
      {kFinish, {3, 0, 0}, 1, {}, Found::kNothing, "/r/e0/e0"},
      {kTake, {3, 0, 1}, 0, {}, Found::kNothing},
      // The walk read {3, 1} itself (it changed): what was read below it
      // goes, and its own subdirectories are queued.
      {kStart, {3, 1}},
      {kFinish, {3, 1}, 2, {1}, Found::kNothing, "/r/e1"},
      {kStart, {3, 1, 1}},
      {kFinish, {3, 1, 1}, 1, {}, Found::kNothing, "/r/e1/e1"},
      {kWalkRead, {3, 1}, 3, {0, 2}, Found::kNothing, "/r/e1"},
      {kTake, {3, 1, 1}, 0, {}, Found::kNothing},
      {kStart, {3, 1, 2}},
      {kStart, {3, 2}},
  });
}

TEST(ReadQueueTest, ForgettingAndClearing) {
  run({
      {kWalkRead, {3}, 3, {0, 1, 2}, Found::kNothing, "/r"},
      {kStart, {3, 0}},
      {kStart, {3, 1}},
      {kFinish, {3, 0}, 1, {}, Found::kNothing, "/r/e0"},
      // A change to /r/e0 through the services: its listing goes, and the
      // reading under way (whose path is not known yet) with it.
      {kForget, {}, 0, {}, Found::kNothing, "/r/e0"},
      {kFinish, {3, 1}, 1, {}, Found::kNothing, "/r/e1"},
      {kTake, {3, 0}, 0, {}, Found::kNothing},
      {kTake, {3, 1}, 0, {}, Found::kNothing},
      {kStart, {3, 2}},
      {kClear, {}},
      {kFinish, {3, 2}, 1, {}, Found::kNothing, "/r/e2"},
      {kStart, {}},
      {kTake, {3, 2}, 0, {}, Found::kNothing},
  });
}

TEST(ReadQueueTest, RoomBoundsWhatIsHeldButNeverTheWalksNextDirectory) {
  const std::uint32_t n = std::uint32_t(ReadQueue::room()) + 10;
  std::vector<std::uint32_t> all(n);
  for (std::uint32_t i = 0; i < n; ++i) all[i] = i;
  ReadQueue q;
  q.walk_read({3}, listing("/r", n, all), dir(), 1);
  ReadQueue::Job job;
  std::uint32_t started = 0;
  while (q.start(&job)) ++started;
  EXPECT_EQ(started, ReadQueue::room());
  EXPECT_FALSE(q.worth_waking());
  // The walk takes the first: there is room for one more, but a wake-up
  // waits for a batch of room.
  q.pass_to({3, 0});
  q.finish({3, 0}, ReadQueue::Reading{"/r/e0", listing("/r/e0", 1, {}),
                                      DosStats{}, nullptr});
  ReadQueue::Reading r;
  EXPECT_EQ(q.take({3, 0}, &r), ReadQueue::Found::kReady);
  EXPECT_TRUE(q.can_start());
  EXPECT_FALSE(q.worth_waking());
  EXPECT_TRUE(q.start(&job));
  EXPECT_FALSE(q.can_start());
  // The walk moves past everything held into a directory not yet read (it
  // reads that one itself): the next one starts whatever the room, while
  // the readings passed are still under way.
  q.pass_to({3, n - 2});
  EXPECT_TRUE(q.start(&job));
  EXPECT_EQ(job.route, (Route{3, n - 1}));
  q.check();
}

// What the walk takes, passes or hands in stays alive (and its descriptors
// open) until a worker collects it: only whole batches, unless all is
// asked for; a descriptor past the cap is closed at once.
TEST(ReadQueueTest, WhatIsLetGoOfWaitsForACollector) {
  auto is_open = [](int fd) { return ::fcntl(fd, F_GETFD) != -1; };
  ReadQueue q;
  std::weak_ptr<const Listing> parent, read;
  {
    auto l = listing("/r", 2, {0});
    parent = l;
    q.walk_read({3}, l, dir(), 1);
  }
  ReadQueue::Job job;
  ASSERT_TRUE(q.start(&job));  // its cursor is used up
  job = ReadQueue::Job{};
  {
    auto l = listing("/r/e0", 1, {});
    read = l;
    q.finish({3, 0}, ReadQueue::Reading{"/r/e0", l, DosStats{}, nullptr});
  }
  ReadQueue::Reading r;
  ASSERT_EQ(q.take({3, 0}, &r), Found::kReady);
  q.spend(std::move(r.listing));
  const int kept = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int past = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  q.spend_fd(kept, 1);
  q.spend_fd(past, 1);
  EXPECT_TRUE(is_open(kept));
  EXPECT_FALSE(is_open(past));
  EXPECT_FALSE(parent.expired());
  EXPECT_FALSE(read.expired());
  ReadQueue::Spent spent;
  EXPECT_FALSE(q.collect(&spent));  // no batch yet
  EXPECT_TRUE(q.collect(&spent, true));
  EXPECT_FALSE(q.collect(&spent, true));  // nothing left
  EXPECT_FALSE(parent.expired());
  spent.clear();
  EXPECT_TRUE(parent.expired());
  EXPECT_TRUE(read.expired());
  EXPECT_FALSE(is_open(kept));
  q.check();
}

}  // namespace
}  // namespace w16::dosfs
