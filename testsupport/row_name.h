#pragma once
// Names a table case after its row's `name` field, for INSTANTIATE_TEST_SUITE_P:
// ctest then lists "Suite/Test/Name" rather than the row's index. Names hold
// letters, digits and _ only and are unique within their table.
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

}  // namespace testsupport
