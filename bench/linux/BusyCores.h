#pragma once
// Keeps every core busy while it lives: one spinning child process per online core. The children
// die with this process even if it is killed, so none is left spinning.

#include <sys/types.h>

#include <vector>

namespace linuxbench {

class BusyCores {
  public:
    BusyCores();
    ~BusyCores();
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

    int count() const { return static_cast<int>(m_children.size()); }

  private:
    void stop();

    std::vector<pid_t> m_children;
};

} // namespace linuxbench
