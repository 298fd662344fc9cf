// Another program on the fixed ports: binds UDP on every address for each port given, says
// "held" on its standard output, and keeps them until it is ended or the time is up.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr unsigned kMaxSeconds = 300;

bool Hold(unsigned port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    return fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: udp_port_holder PORT...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const unsigned long port = std::strtoul(argv[i], nullptr, 10);
        if (port == 0 || port > 65535 || !Hold(static_cast<unsigned>(port))) {
            std::fprintf(stderr, "udp_port_holder: cannot hold port %s\n", argv[i]);
            return 1;
        }
    }
    std::printf("held\n");
    std::fflush(stdout);
    sleep(kMaxSeconds);
    return 0;
}
