/*
 * Opens a loopback listener that never accepts and fills its queue with its own client sockets
 * until one connect stays pending. Setup can stop early or the queue may not fill, so check
 * isFull() before relying on port().
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

// A listening socket whose accept queue is full drops further connection attempts, so a connect
// to it neither succeeds nor is refused: it hangs until the client gives up.
class FullBacklogListener {
public:
    FullBacklogListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address names port 0, so bind() picks a free port and getsockname() reads it back;
        // on failure port() stays 0.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // A backlog of 0 can still admit a connection, hence up to eight attempts of 200 ms each,
        // stopping at the first that hangs.
        for (int i = 0; i < 8 && !m_full; ++i)
            m_full = !connectsWithin(address, 200);
    }
    ~FullBacklogListener()
    {
        for (int fd : m_clients)
            ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    bool isFull() const { return m_full; }
    int port() const { return m_port; }

private:
    bool connectsWithin(const sockaddr_in& address, int ms)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        m_clients.push_back(fd);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        pollfd waiting{fd, POLLOUT, 0};
        // A timeout gives 0 and means the connect is hanging. An error also gives a positive
        // result, so a refused connect is not mistaken for a full queue.
        return ::poll(&waiting, 1, ms) > 0;
    }

    int m_listener = -1;
    int m_port = 0;
    bool m_full = false;
    std::vector<int> m_clients;
};
