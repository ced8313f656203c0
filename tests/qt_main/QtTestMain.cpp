#include <QApplication>
#include <gtest/gtest.h>

namespace {

// A program run as one share of its tests (GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX, see
// zel_tests) has chosen its share before the tests' environment is set up. The variables
// then go: a test that starts this program again to run a test of its own (under an X
// server, at another scale) runs the whole of what it asks for, not a share of it.
class ShareChosen : public ::testing::Environment {
public:
    void SetUp() override
    {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ShareChosen);
    return RUN_ALL_TESTS();
}
