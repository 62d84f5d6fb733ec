// The PC end of a serial line: a new pseudo-terminal ("pty"), a TCP port on
// 127.0.0.1 that takes one client at a time ("tcp:PORT", 0 for any free
// one), a TCP connection out ("connect:HOST:PORT") or a serial device such
// as /dev/ttyUSB0, set to the port's rate with termios. A thread of its own
// moves bytes between the line and two queues that the firmware thread
// serves; while nobody is at the other end (no client, a pty nobody has
// open) what the board sends is dropped, as on a cable with nothing on it.
// While somebody is, the board's clock keeps to the wall clock.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class Link {
 public:
  // `who` names the line in messages ("COM1:", "The console"). A pty or a
  // listening port says where it is on stderr. Null, with the reason in
  // `error`, when it cannot be set up.
  static std::unique_ptr<Link> Open(const std::string &where, const std::string &who, std::string &error);
  ~Link();
  Link(const Link &) = delete;
  Link &operator=(const Link &) = delete;

  // Any thread (the firmware's, in practice).
  int Take();                               // the next byte from the PC, -1 for none now
  bool HasInput() const { return inCount.load() != 0; }
  void Put(const uint8_t *data, size_t n);  // bytes for the PC
  bool Ready() const;                       // the PC side keeps up: room for more
  void LineSettings(int baud, bool flowControl);   // a device: its termios follow the port's
  bool Connected() const { return connected.load(); }
  const std::string &Where() const { return where; }   // the pty's path, the listening address ...

 private:
  enum class Kind { Pty, Listen, Connect, Device };
  Link(Kind kind, const std::string &who);
  void Run();
  void SetConnected(bool now);
  bool Serve(int fd);   // one round of reading and writing; false once the far end is gone
  void Wake();

  Kind kind;
  std::string who, where;
  int fd = -1;          // the line: pty master, client socket, device
  int listenFd = -1;
  int wakeFd = -1;      // an eventfd: the queues changed
  bool gone = false;    // the thread's: the connection out or the device has gone
  std::atomic<bool> stop{false}, connected{false};
  mutable std::mutex m;
  std::deque<uint8_t> in, out;   // from the PC, to the PC; guarded by m
  std::atomic<size_t> inCount{0};
  std::thread thread;
};
