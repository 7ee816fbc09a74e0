// One running instance per user, without a D-Bus session bus: the first instance holds an
// exclusive lock on a file in its data folder and listens on an abstract Unix socket; a later
// start finds the lock taken, asks the running one to present its window, and steps aside.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace orvanta::platform {

class single_instance {
  public:
    /// Takes the lock in `folder`. When another instance holds it, notifies that instance.
    explicit single_instance(const std::filesystem::path& folder);
    ~single_instance();
    single_instance(const single_instance&) = delete;
    single_instance& operator=(const single_instance&) = delete;

    /// True when this process is the one that runs the program.
    bool is_primary() const { return m_lock_fd >= 0; }

    /// Calls `on_present` on the main loop whenever a later start asks for the window.
    /// Only peers of the same user are heard.
    void listen(std::function<void()> on_present);

    /// Name of the abstract socket for a data folder (unique per folder, so per user).
    static std::string socket_name(const std::filesystem::path& folder);

  private:
    void notify_primary() const;

    std::string m_name;
    int m_lock_fd = -1;
    int m_listen_fd = -1;
    unsigned m_watch = 0;
    std::function<void()> m_on_present;
};

}  // namespace orvanta::platform
