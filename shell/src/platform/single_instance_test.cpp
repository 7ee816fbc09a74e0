// Single instance per data folder: the lock decides who runs, a later start reaches the running
// one through its socket, and the lock frees itself when the holder goes away.
#include "platform/single_instance.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;

struct temp_folder {
    fs::path path = fs::path(g_get_tmp_dir()) / ("orvanta-instance-" + std::to_string(::getpid()) +
                                                 "-" + std::to_string(++counter));
    ~temp_folder() { fs::remove_all(path); }
    static inline int counter = 0;
};

TEST(single_instance, a_second_start_reaches_the_running_one_and_steps_aside) {
    temp_folder folder;
    single_instance first(folder.path);
    ASSERT_TRUE(first.is_primary());
    int presented = 0;
    first.listen([&] { ++presented; });

    // The later start runs on its own thread, as it would in its own process, while the
    // running one keeps turning its main loop.
    bool second_primary = true;
    std::thread later([&] { second_primary = single_instance(folder.path).is_primary(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (presented == 0 && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    later.join();
    EXPECT_FALSE(second_primary);
    EXPECT_EQ(presented, 1);
}

TEST(single_instance, the_lock_is_released_with_its_holder_and_is_per_folder) {
    temp_folder one, two;
    {
        single_instance first(one.path);
        EXPECT_TRUE(first.is_primary());
        EXPECT_TRUE(single_instance(two.path).is_primary());
    }
    EXPECT_TRUE(single_instance(one.path).is_primary());
    EXPECT_NE(single_instance::socket_name(one.path), single_instance::socket_name(two.path));
}

}  // namespace
}  // namespace orvanta::platform
