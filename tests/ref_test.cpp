// Scene references: a missing object or an index outside its array raises the fault that names
// the field, and that fault ends only the operation in progress.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/log.h"
#include "platform/ref.h"

namespace {

struct Lamp {
  bool on = false;
  void SetOn(bool v) { on = v; }
};

struct RefFaultCase {
  const char* what;
  std::function<void()> access;
  const char* message;
};

TEST(RefTest, EveryFaultNamesItsField) {
  Lamp lamp;
  platform::Ref<Lamp> missing{"cardPanel"};
  platform::RefArray<Lamp> toggles{"beansToggles"};
  toggles = std::vector<Lamp*>{&lamp, nullptr, &lamp};

  const RefFaultCase cases[] = {
      {"missing object", [&] { missing->SetOn(true); }, "missing reference: cardPanel"},
      {"missing object by *", [&] { (*missing).SetOn(true); }, "missing reference: cardPanel"},
      {"missing element", [&] { toggles[1]->SetOn(true); }, "missing reference: beansToggles[1]"},
      {"index at the size", [&] { toggles[3]->SetOn(true); },
       "index 3 out of range for beansToggles of size 3"},
      {"negative index", [&] { toggles[-1]->SetOn(true); },
       "index -1 out of range for beansToggles of size 3"},
  };
  for (const auto& c : cases) {
    try {
      c.access();
      ADD_FAILURE() << c.what << ": no fault";
    } catch (const platform::Fault& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
  EXPECT_THROW(toggles[99], platform::IndexFault) << "the index is checked before any use";
  EXPECT_THROW(missing->SetOn(true), platform::NullFault);
}

TEST(RefTest, ReachesItsObjectAndAssignmentKeepsTheFieldName) {
  Lamp a;
  Lamp b;
  platform::Ref<Lamp> panel{"exitPanel"};
  EXPECT_FALSE(panel);
  panel = &a;
  panel->SetOn(true);
  EXPECT_TRUE(a.on);
  platform::Ref<Lamp> other{"winPanel", &b};
  panel = other;
  EXPECT_EQ(panel.get(), &b);
  EXPECT_STREQ(panel.name(), "exitPanel");
  panel = nullptr;
  EXPECT_TRUE(panel == nullptr);

  platform::RefArray<Lamp> counter{"beansCounter"};
  counter.push_back(&a);
  counter.push_back(&b);
  for (std::size_t i = 0; i < counter.size(); ++i) counter[static_cast<long long>(i)]->SetOn(false);
  EXPECT_FALSE(a.on);
  EXPECT_FALSE(b.on);
}

TEST(RefTest, AFaultEndsOnlyTheOperationWithOneLogLine) {
  platform::log::Capture log;
  Lamp first;
  Lamp last;
  platform::RefArray<Lamp> toggles{"beansToggles"};
  toggles = std::vector<Lamp*>{&first, &last};
  // An operation that steps past the end of its array: the steps before the fault are done,
  // the ones after are not, and the caller goes on.
  const bool finished = platform::Guard("CheckBeans", [&] {
    toggles[0]->SetOn(true);
    toggles[2]->SetOn(true);
    toggles[1]->SetOn(true);
  });
  EXPECT_FALSE(finished);
  EXPECT_TRUE(first.on);
  EXPECT_FALSE(last.on);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0],
            "fault in CheckBeans: index 2 out of range for beansToggles of size 2");
}

}  // namespace
