#include <sys/socket.h>

#include "platform/sockets.h"

namespace tarsel {

int open_socket_cloexec(int family, int type, int protocol) { return ::socket(family, type | SOCK_CLOEXEC, protocol); }

}  // namespace tarsel
