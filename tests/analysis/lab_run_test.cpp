#include "analysis/lab_run.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace polycryst::analysis {
namespace {

// A lab run whose jobs the test hands out and brings back, as a page's workers do.
class HandFedLabRun : public LabRun {
 public:
  explicit HandFedLabRun(LabSetup setup) : LabRun(std::move(setup), 0) {}
  using LabRun::Deliver;
  using LabRun::Release;
  using LabRun::ShowJobProgress;
  using LabRun::TakeJob;
};

LabSetup SmallLab() {
  LabSetup lab;
  lab.lines = ParseLabLines("spherulite:20 field=500\ncylindrite:15:10 field=500").lines;
  lab.repeats = 3;
  lab.seed = 11;
  return lab;
}

void RunToEnd(LabRun& run) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!run.Finished() && std::chrono::steady_clock::now() < end) {
    run.RunFor(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(run.Finished());
}

// Jobs brought back out of order, some given back and run in slices: the records and
// the first repeats are those of the lab run on threads.
TEST(LabRun, JobsFedFromOutsideKeepTheirOrder) {
  LabRun threaded(SmallLab(), 2);
  RunToEnd(threaded);
  ASSERT_EQ(threaded.Records().size(), 6u);

  HandFedLabRun fed(SmallLab());
  std::vector<int> taken;
  for (int job = fed.TakeJob(); job >= 0; job = fed.TakeJob()) taken.push_back(job);
  EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  runs::Experiment elsewhere(1);
  for (const int job : {5, 3, 1}) EXPECT_TRUE(fed.Deliver(job, RunLabJobOutcome(elsewhere, fed.Setup(), job)));
  for (const int job : {4, 0, 2}) fed.Release(job);
  EXPECT_EQ(fed.Completed(), 3);
  EXPECT_FALSE(fed.Finished());  // the jobs given back are still to run
  EXPECT_EQ(fed.FirstRun(0), nullptr);
  RunToEnd(fed);
  EXPECT_EQ(fed.Records(), threaded.Records());
  for (const int line : {0, 1}) {
    ASSERT_NE(fed.FirstRun(line), nullptr);
    EXPECT_EQ(*fed.FirstRun(line), *threaded.FirstRun(line)) << line;
  }
}

// Stopped with jobs out, the lab ends once they are given back; one refused ends it too.
TEST(LabRun, AFedLabEndsWhenItsJobsAreBack) {
  HandFedLabRun stopped(SmallLab());
  const int a = stopped.TakeJob();
  const int b = stopped.TakeJob();
  runs::Experiment elsewhere(1);
  EXPECT_TRUE(stopped.Deliver(a, RunLabJobOutcome(elsewhere, stopped.Setup(), a)));
  stopped.Stop();
  EXPECT_EQ(stopped.TakeJob(), -1);
  EXPECT_FALSE(stopped.Finished());
  stopped.Release(b);
  EXPECT_TRUE(stopped.Finished());
  EXPECT_EQ(stopped.TakeJob(), -1);  // not even the one given back
  ASSERT_EQ(stopped.Records().size(), 1u);
  EXPECT_EQ(stopped.Records()[0].repeat, 1);

  HandFedLabRun refused(SmallLab());
  const int job = refused.TakeJob();
  LabJobOutcome outcome;
  outcome.result.start = sim::StartResult::BadNuclei;
  EXPECT_FALSE(refused.Deliver(job, outcome));
  EXPECT_TRUE(refused.Finished());
  EXPECT_TRUE(refused.Stopped());
  EXPECT_EQ(refused.Refused(), sim::StartResult::BadNuclei);
  EXPECT_TRUE(refused.Records().empty());
}

// In slices a job grows a piece per slice: no slice waits for a whole job of the
// largest field, the progress counts the parts of the job under way, and the records
// are those of a lab that ran its jobs whole; a job given back counts for nothing.
TEST(LabRun, SlicesGrowAJobAPieceAtATime) {
  LabSetup lab;
  lab.lines = ParseLabLines("spherulite:25 field=2000").lines;
  lab.repeats = 2;
  LabRun sliced(lab, 0);
  long long before = 0;
  int slices = 0;
  for (; !sliced.Finished() && slices < 100000; ++slices) {
    const auto start = std::chrono::steady_clock::now();
    sliced.RunFor(std::chrono::milliseconds(5));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200)) << "slice " << slices;
    EXPECT_GE(sliced.Progress(), before);
    if (sliced.Completed() == 0) {
      EXPECT_LT(sliced.Progress(), 1000);
    }
    before = sliced.Progress();
  }
  EXPECT_GT(slices, 4) << "a job of the largest field in one slice of 5 ms";
  EXPECT_EQ(sliced.Progress(), 2000);
  LabRun threaded(lab, 2);
  RunToEnd(threaded);
  EXPECT_EQ(sliced.Records(), threaded.Records());
  EXPECT_EQ(threaded.Progress(), 2000);

  HandFedLabRun fed(SmallLab());
  const int job = fed.TakeJob();
  fed.ShowJobProgress(job, 400);
  EXPECT_EQ(fed.Progress(), 400);
  fed.Release(job);
  EXPECT_EQ(fed.Progress(), 0);
}

}  // namespace
}  // namespace polycryst::analysis
