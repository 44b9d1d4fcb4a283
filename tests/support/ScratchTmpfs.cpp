#include "tests/support/ScratchTmpfs.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// A mount namespace of our own, where mounts stay private.
bool PrivateMounts(std::string& why) {
  static bool done = false;
  if (done) return true;
  if (::unshare(CLONE_NEWNS) != 0) {
    // Without the privilege: a user namespace in which we are root (only a
    // single-threaded process may make one).
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      why = std::string("no mount namespace can be made here: ") + std::strerror(errno);
      return false;
    }
    WriteProcFile("/proc/self/setgroups", "deny");
    if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      why = "the user namespace's identity cannot be set";
      return false;
    }
  }
  // Mounts made from here on never reach the namespace we came from.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why = std::string("mounts cannot be made private: ") + std::strerror(errno);
    return false;
  }
  done = true;
  return true;
}

}  // namespace

TScratchTmpfs::TScratchTmpfs(const std::string& folder, size_t bytes) : folder_(folder) {
  ::mkdir(folder.c_str(), 0755);
  if (!PrivateMounts(why_)) return;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("garvel-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_ = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

TScratchTmpfs::~TScratchTmpfs() {
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}
