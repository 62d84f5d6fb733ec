// One thread per line, polling the line and an eventfd that the queues'
// users ring when there is something to write or room to read again. The
// line is read only while the board's queue has room: what the board has
// not taken yet waits at the PC end (in the kernel, at the peer), so
// nothing the PC sends is dropped here.
#include "Link.h"
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include "Board.h"

namespace {

constexpr size_t kInAtMost = 4096;          // read no further ahead of the board
constexpr size_t kOutAtMost = 64 * 1024;    // beyond this the board's bytes are dropped
constexpr size_t kOutReady = 4096;          // below this the line keeps up (CTS high)
constexpr int kPollMs = 100;                // how soon `stop` is noticed
constexpr int kNobodyMs = 50;               // how often a pty nobody has open is looked at

bool StartsWith(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

speed_t Speed(int baud) {
  switch (baud) {
    case 75: return B75;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    default: return B1200;
  }
}

// 8N1, no translation, no echo, modem lines ignored, at this rate.
bool MakeRaw(int fd, int baud, bool flowControl) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  if (flowControl)
    t.c_cflag |= CRTSCTS;
  else
    t.c_cflag &= ~(tcflag_t)CRTSCTS;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, Speed(baud));
  cfsetospeed(&t, Speed(baud));
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

bool Port(const std::string &text, int &port) {
  char *end;
  long v = strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < 0 || v > 65535) return false;
  port = (int)v;
  return true;
}

std::string Reason() { return strerror(errno); }

}  // namespace

Link::Link(Kind k, const std::string &w) : kind(k), who(w) {}

std::unique_ptr<Link> Link::Open(const std::string &spec, const std::string &who, std::string &error) {
  std::unique_ptr<Link> link;
  if (spec == "pty") {
    link.reset(new Link(Kind::Pty, who));
    int m = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0 || !ptsname(m)) {
      error = who + " cannot have a pseudo-terminal: " + Reason();
      if (m >= 0) close(m);
      return nullptr;
    }
    link->fd = m;
    link->where = ptsname(m);
    // Raw for whoever opens it; the settings stay with the pty when it is closed.
    int s = open(link->where.c_str(), O_RDWR | O_NOCTTY);
    if (s < 0 || !MakeRaw(s, 1200, false)) {
      error = who + " cannot set up " + link->where + ": " + Reason();
      if (s >= 0) close(s);
      return nullptr;
    }
    close(s);
  } else if (StartsWith(spec, "tcp:")) {
    int port;
    if (!Port(spec.substr(4), port)) {
      error = who + " needs a port number after tcp:, not " + spec.substr(4);
      return nullptr;
    }
    link.reset(new Link(Kind::Listen, who));
    int l = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);   // this PC only
    socklen_t len = sizeof a;
    if (l < 0 || setsockopt(l, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(l, (sockaddr *)&a, sizeof a) != 0 || listen(l, 1) != 0 || getsockname(l, (sockaddr *)&a, &len) != 0) {
      error = who + " cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + Reason();
      if (l >= 0) close(l);
      return nullptr;
    }
    link->listenFd = l;
    link->where = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  } else if (StartsWith(spec, "connect:")) {
    std::string rest = spec.substr(8);
    size_t colon = rest.rfind(':');
    int port;
    if (colon == std::string::npos || colon == 0 || !Port(rest.substr(colon + 1), port) || port == 0) {
      error = who + " needs connect:HOST:PORT, not " + spec;
      return nullptr;
    }
    std::string host = rest.substr(0, colon);
    link.reset(new Link(Kind::Connect, who));
    link->where = rest;
    addrinfo hints{}, *found = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    int gai = getaddrinfo(host.c_str(), rest.substr(colon + 1).c_str(), &hints, &found);
    if (gai != 0) {
      error = who + " cannot find " + host + ": " + gai_strerror(gai);
      return nullptr;
    }
    int s = -1;
    errno = ECONNREFUSED;
    for (addrinfo *ai = found; ai && s < 0; ai = ai->ai_next) {
      s = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
      if (s >= 0 && connect(s, ai->ai_addr, ai->ai_addrlen) != 0) {
        int e = errno;
        close(s);
        s = -1;
        errno = e;
      }
    }
    freeaddrinfo(found);
    if (s < 0) {
      error = who + " cannot connect to " + rest + ": " + Reason();
      return nullptr;
    }
    fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
    link->fd = s;
  } else {
    link.reset(new Link(Kind::Device, who));
    link->where = spec;
    // Never a plain file: bytes written there would overwrite it.
    int d = open(spec.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (d < 0) {
      error = who + " cannot open " + spec + ": " + Reason();
      return nullptr;
    }
    if (!isatty(d) || !MakeRaw(d, 1200, false)) {
      error = who + " cannot use " + spec + ": not a serial device";
      close(d);
      return nullptr;
    }
    link->fd = d;
  }
  link->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (link->wakeFd < 0) {
    error = who + " cannot start: " + Reason();
    return nullptr;
  }
  if (link->kind == Kind::Pty || link->kind == Kind::Listen) fprintf(stderr, "%s is %s\n", who.c_str(), link->where.c_str());
  if (link->kind == Kind::Connect || link->kind == Kind::Device) link->SetConnected(true);
  link->thread = std::thread([l = link.get()] { l->Run(); });
  return link;
}

Link::~Link() {
  stop = true;
  Wake();
  if (thread.joinable()) thread.join();
  SetConnected(false);
  for (int f : {fd, listenFd, wakeFd})
    if (f >= 0) close(f);
}

void Link::Wake() {
  uint64_t one = 1;
  if (wakeFd >= 0) (void)!write(wakeFd, &one, sizeof one);
}

void Link::SetConnected(bool now) {
  if (connected.exchange(now) == now) return;
  BoardRealTimePeer(now);
  if (!now) {
    std::lock_guard<std::mutex> lock(m);
    out.clear();
  }
}

int Link::Take() {
  if (!inCount.load(std::memory_order_acquire)) return -1;
  bool wasFull;
  int b;
  {
    std::lock_guard<std::mutex> lock(m);
    if (in.empty()) return -1;
    wasFull = in.size() >= kInAtMost;
    b = in.front();
    in.pop_front();
    inCount = in.size();
  }
  if (wasFull) Wake();
  return b;
}

void Link::Put(const uint8_t *data, size_t n) {
  if (!connected.load()) return;
  bool wasEmpty;
  {
    std::lock_guard<std::mutex> lock(m);
    wasEmpty = out.empty();
    size_t room = kOutAtMost - std::min(out.size(), kOutAtMost);
    out.insert(out.end(), data, data + std::min(n, room));
  }
  if (wasEmpty) Wake();
}

bool Link::Ready() const {
  std::lock_guard<std::mutex> lock(m);
  return out.size() < kOutReady;
}

void Link::LineSettings(int baud, bool flowControl) {
  if (kind == Kind::Device && baud > 0) MakeRaw(fd, baud, flowControl);
}

void Link::Run() {
  while (!stop) {
    if (kind == Kind::Listen && fd < 0) {
      pollfd p[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
      if (poll(p, 2, kPollMs) <= 0) continue;
      uint64_t n;
      if (p[1].revents) (void)!read(wakeFd, &n, sizeof n);
      if (p[0].revents & POLLIN) {
        fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) SetConnected(true);
      }
      continue;
    }
    if (gone) {   // a connection out, or a device, that has gone
      pollfd p{wakeFd, POLLIN, 0};
      if (poll(&p, 1, kPollMs) > 0) {
        uint64_t n;
        (void)!read(wakeFd, &n, sizeof n);
      }
      std::lock_guard<std::mutex> lock(m);
      out.clear();
      continue;
    }
    if (kind == Kind::Pty) {
      // Nobody has the pty open while it hangs up (what they wrote before
      // closing it is still read): look again soon. What the board sent
      // meanwhile would wait there for the next program to open it.
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 0);
      if ((p.revents & POLLHUP) && !(p.revents & POLLIN)) {
        SetConnected(false);
        tcflush(fd, TCOFLUSH);
        pollfd w{wakeFd, POLLIN, 0};
        if (poll(&w, 1, kNobodyMs) > 0) {
          uint64_t n;
          (void)!read(wakeFd, &n, sizeof n);
        }
        continue;
      }
      SetConnected(true);
    }
    if (Serve(fd)) continue;
    if (kind == Kind::Pty) continue;   // its peer closed it: the next round sees the hang-up
    SetConnected(false);
    if (kind == Kind::Listen) {   // ready for the next client
      close(fd);
      fd = -1;
      continue;
    }
    // Kept open, so that a device's settings never reach another file.
    gone = true;
    fprintf(stderr, "%s: %s has gone\n", who.c_str(), where.c_str());
  }
}

bool Link::Serve(int line) {
  short events = 0;
  {
    std::lock_guard<std::mutex> lock(m);
    if (in.size() < kInAtMost) events |= POLLIN;
    if (!out.empty()) events |= POLLOUT;
  }
  pollfd p[2] = {{line, events, 0}, {wakeFd, POLLIN, 0}};
  if (poll(p, 2, kPollMs) <= 0) return true;
  if (p[1].revents) {
    uint64_t n;
    (void)!read(wakeFd, &n, sizeof n);
  }
  if (p[0].revents & POLLIN) {
    uint8_t buf[1024];
    size_t room;
    {
      std::lock_guard<std::mutex> lock(m);
      room = kInAtMost - std::min(in.size(), kInAtMost);
    }
    ssize_t n = read(line, buf, std::min(room, sizeof buf));
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    {
      std::lock_guard<std::mutex> lock(m);
      in.insert(in.end(), buf, buf + n);
      inCount = in.size();
    }
    BoardWake();
  }
  if (p[0].revents & POLLOUT) {
    uint8_t buf[1024];
    size_t n;
    {
      std::lock_guard<std::mutex> lock(m);
      n = std::min(out.size(), sizeof buf);
      std::copy(out.begin(), out.begin() + (long)n, buf);
    }
    ssize_t w = kind == Kind::Pty || kind == Kind::Device ? write(line, buf, n) : send(line, buf, n, MSG_NOSIGNAL);
    if (w < 0) return errno == EAGAIN || errno == EINTR;
    std::lock_guard<std::mutex> lock(m);
    out.erase(out.begin(), out.begin() + w);
  }
  if ((p[0].revents & (POLLHUP | POLLERR)) && !(p[0].revents & POLLIN)) return false;
  return true;
}
