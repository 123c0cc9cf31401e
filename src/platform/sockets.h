#pragma once
// Sockets that no child process inherits.

namespace tarsel {

// A socket(2) of this family, type and protocol, closed on exec; -1 when
// the system refuses one.
int open_socket_cloexec(int family, int type, int protocol);

}  // namespace tarsel
