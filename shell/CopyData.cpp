/*
 * Carries messages between processes over Unix stream sockets named after a window class in a
 * per-user runtime folder. A frame is dwData and the data length as little-endian 32-bit words,
 * followed by the data. TCopyDataLink connects, sends a frame and waits for a 4-byte answer,
 * closing itself on failure. DecodeCopyData takes whole frames off the front of a receive buffer.
 */
#include "shell/CopyData.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "storage/NumberText.h"

namespace {

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t GetU32(const char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

std::string RuntimeDir() {
  if (const char* d = std::getenv("GARVEL_RUNTIME_DIR"); d && *d) {
    ::mkdir(d, 0700);  // a missing folder must not look like another running copy
    return d;
  }
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) return x;
  // /tmp is shared: another user may have made the folder first.
  return OwnPrivateFolder("/tmp/garvel-" + DotInteger(::getuid()));
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process. A partial send continues from where it stopped.
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool ReadAll(int fd, char* p, size_t n, int timeoutMs) {
  while (n > 0) {
    pollfd pfd{fd, POLLIN, 0};
    // The timeout applies to each wait, not to the whole read. A poll timeout (0) and a closed
    // peer (recv 0) both give false.
    int r = ::poll(&pfd, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t got = ::recv(fd, p, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

std::string OwnPrivateFolder(const std::string& path) {
  for (int i = 0; i < 10; ++i) {
    // Tries path, then path.1 to path.9, taking the first that is a folder owned by this user.
    const std::string candidate = i == 0 ? path : path + "." + DotInteger(i);
    ::mkdir(candidate.c_str(), 0700);
    struct stat st {};
    // lstat does not follow links, so a symlink under the name is refused. mkdir's result is
    // ignored because the folder may already exist.
    if (::lstat(candidate.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    // Group and other access bits are removed; a folder whose mode cannot be changed is passed
    // over.
    if ((st.st_mode & 077) != 0 && ::chmod(candidate.c_str(), 0700) != 0) continue;
    return candidate;
  }
  return path;  // nothing usable: binding there fails and is reported
}

std::string CopyDataSocketPath(const std::string& windowClass) { return RuntimeDir() + "/" + windowClass + ".sock"; }

bool CopyDataWindowExists(const std::string& windowClass) {
  TCopyDataLink link;
  return link.Connect(windowClass);
}

std::string EncodeCopyData(const TCopyDataMessage& message) {
  std::string out;
  out.reserve(8 + message.data.size());
  PutU32(out, message.dwData);
  PutU32(out, static_cast<uint32_t>(message.data.size()));
  out += message.data;
  return out;
}

std::optional<TCopyDataMessage> DecodeCopyData(std::string& stream, bool& tooLarge) {
  tooLarge = false;
  if (stream.size() < 8) return std::nullopt;
  uint32_t size = GetU32(stream.data() + 4);
  // The size is checked from the header alone, so a huge declared length is reported without
  // waiting for its body.
  if (size > kMaxCopyDataSize) {
    tooLarge = true;
    return std::nullopt;
  }
  if (stream.size() < 8 + static_cast<size_t>(size)) return std::nullopt;
  TCopyDataMessage m;
  m.dwData = GetU32(stream.data());
  m.data = stream.substr(8, size);
  // Only a complete frame is removed; otherwise the stream stays as it is until more bytes arrive.
  stream.erase(0, 8 + static_cast<size_t>(size));
  return m;
}

TCopyDataLink::~TCopyDataLink() { Close(); }

int ConnectWindowSocket(const std::string& windowClass) {
  std::string path = CopyDataSocketPath(windowClass);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path and its terminating NUL must fit sun_path; a longer path fails instead of being cut.
  if (path.size() >= sizeof(addr.sun_path)) return -1;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteAllBytes(int fd, const std::string& bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

bool TCopyDataLink::Connect(const std::string& windowClass) {
  Close();
  fd_ = ConnectWindowSocket(windowClass);
  return fd_ >= 0;
}

bool TCopyDataLink::Send(const TCopyDataMessage& message, int timeoutMs) {
  if (fd_ < 0) return false;
  std::string bytes = EncodeCopyData(message);
  char answer[4];
  // The answer bytes are awaited but not inspected. Any failure closes the link, so later Sends
  // return false until Connect is called again.
  if (!WriteAll(fd_, bytes.data(), bytes.size()) || !ReadAll(fd_, answer, sizeof answer, timeoutMs)) {
    Close();
    return false;
  }
  return true;
}

void TCopyDataLink::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool SendCopyData(const std::string& windowClass, const TCopyDataMessage& message, int timeoutMs) {
  TCopyDataLink link;
  return link.Connect(windowClass) && link.Send(message, timeoutMs);
}
