// Failures inside the component reach the kit's error-message service late-bound, by name.

#include "ComponentFixture.h"

namespace wintest {
namespace {

using Reports = ComponentTest;

TEST_F(Reports, AMissingResolutionVariableIsReportedToErrMessage) {
    LONG before = 0;
    ASSERT_EQ(errors->ReportCount(&before), S_OK);
    removeVariable(L"parameter<.aufloesung>");
    ASSERT_EQ(showMe(check(), 0, 0), S_OK);

    LONG after = 0;
    ASSERT_EQ(errors->ReportCount(&after), S_OK);
    ASSERT_GT(after, before);
    BSTR line = nullptr;
    ASSERT_EQ(errors->Report(before, &line), S_OK);
    std::wstring report = line;
    SysFreeString(line);
    // number|description|source|procedure|first report
    EXPECT_NE(report.find(L"|HoleAufloesung|True"), std::wstring::npos) << report;
    EXPECT_NE(report.find(L"parameter<.aufloesung>"), std::wstring::npos) << report;
}

} // namespace
} // namespace wintest
