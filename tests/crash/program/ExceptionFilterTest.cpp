// The application's filter: which classes it takes, by name along the class chain.
#include <gtest/gtest.h>

#include <memory>

#include "base/Exceptions.h"
#include "crash/program/ExceptionFilterUnit.h"

namespace {

// Classes the program never raises are still recognised by name.
BRENVOLL_DECLARE_EXCEPTION(EDatabaseError, Exception);
// Each declaration names a class and its parent, which forms the chain the filter walks by name.
BRENVOLL_DECLARE_EXCEPTION(EDBEditError, EDatabaseError);
BRENVOLL_DECLARE_EXCEPTION(EMyDatabaseError, EDatabaseError);
// Its name only looks like an expected one and its parent is Exception, so it must be refused.
BRENVOLL_DECLARE_EXCEPTION(ESocketErrorLike, Exception);

struct FilterCase {
  const char* label;
  // The shared pointer owns the object; the filter gets the raw pointer, which is null in the last
  // case.
  std::shared_ptr<Exception> object;
  bool expected;
};

class ExpectedErrorTest : public testing::TestWithParam<FilterCase> {};

TEST_P(ExpectedErrorTest, TakesTheExpectedClassesAndTheirDescendants) {
  // The label goes into the failure message, so a failing row can be told apart from the others.
  EXPECT_EQ(IsExpectedError(GetParam().object.get()), GetParam().expected) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(Classes, ExpectedErrorTest, testing::Values(
    FilterCase{"conversion", std::make_shared<EConvertError>("x"), true},
    FilterCase{"file creation", std::make_shared<EFCreateError>("x"), true},
    FilterCase{"file opening", std::make_shared<EFOpenError>("x"), true},
    FilterCase{"memory", std::make_shared<EOutOfMemory>("x"), true},
    FilterCase{"database", std::make_shared<EDatabaseError>("x"), true},
    FilterCase{"database descendant", std::make_shared<EMyDatabaseError>("x"), true},
    FilterCase{"edit error", std::make_shared<EDBEditError>("x"), true},
    FilterCase{"stream parent", std::make_shared<EStreamError>("x"), false},
    FilterCase{"name only alike", std::make_shared<ESocketErrorLike>("x"), false},
    FilterCase{"access violation", std::make_shared<EAccessViolation>(11, 1, 0ul, "x"), false},
    FilterCase{"plain", std::make_shared<Exception>("x"), false},
    FilterCase{"none", nullptr, false}));

}  // namespace
