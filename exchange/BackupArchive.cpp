#include "exchange/BackupArchive.h"

#include <algorithm>
#include <functional>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "exchange/BackupNames.h"
#include "exchange/ZipLibrary.h"
#include "storage/Codec.h"
#include "storage/IoFaults.h"
#include "storage/NumberText.h"
#include "storage/Random.h"
#include "storage/SystemErrorText.h"
#include "storage/RealFileSystem.h"
#include "storage/TextUtils.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The ZIP library; CreateBackup has loaded it before anything here runs.
const TZipLibrary& Z() { return *Zip(); }

// The arguments of a source command (what ZIP_SOURCE_GET_ARGS checks, through
// the loaded library).
template <typename T>
T* SourceArgs(void* data, zip_uint64_t length, zip_error_t* error) {
  if (length < sizeof(T)) {
    Z().error_set(error, ZIP_ER_INVAL, 0);
    return nullptr;
  }
  return static_cast<T*>(data);
}

// The archive file as the ZIP library writes it: our own file descriptor,
// so that a failed write keeps its system error (a full disk is said as
// such) and nothing is written anywhere else. A test may make the disk fill
// after some bytes (IoFaults).
class TArchiveOutput {
 public:
  TArchiveOutput(int fd, const std::string& path) : fd_(fd), budget_(IoWriteBudget(path)) {}
  ~TArchiveOutput() { Z().error_fini(&error_); }

  // The source the archive is opened on; the library owns it from then on
  // and calls FREE, which leaves this object (and its fd) to the caller.
  zip_source_t* Source(zip_error_t* error) { return Z().source_function_create(&TArchiveOutput::Callback, this, error); }
  // The system error of the last failed write or seek, 0 when none.
  int SystemError() const { return systemError_; }

 private:
  static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<TArchiveOutput*>(state)->Command(data, length, command);
  }

  zip_int64_t Failed(int code) {
    systemError_ = errno;
    Z().error_set(&error_, code, errno);
    return -1;
  }

  zip_int64_t Seek(void* data, zip_uint64_t length) {
    auto* args = SourceArgs<zip_source_args_seek_t>(data, length, &error_);
    if (!args) return -1;
    if (::lseek(fd_, args->offset, args->whence) < 0) return Failed(ZIP_ER_SEEK);
    return 0;
  }

  zip_int64_t Command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_STAT: {
        // An empty file, opened with ZIP_TRUNCATE: a new archive.
        auto* st = SourceArgs<zip_stat_t>(data, length, &error_);
        if (!st) return -1;
        Z().stat_init(st);
        st->size = 0;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(*st);
      }
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_BEGIN_WRITE:
      case ZIP_SOURCE_COMMIT_WRITE:  // synced and published by the caller
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_ROLLBACK_WRITE:
        ::ftruncate(fd_, 0);  // the caller removes the file
        return 0;
      case ZIP_SOURCE_READ: {
        const ssize_t n = ::read(fd_, data, length);
        return n < 0 ? Failed(ZIP_ER_READ) : n;
      }
      case ZIP_SOURCE_WRITE: {
        const char* bytes = static_cast<const char*>(data);
        for (zip_uint64_t done = 0; done < length;) {
          size_t want = length - done;
          if (budget_ >= 0) want = std::min<size_t>(want, static_cast<size_t>(budget_));
          const ssize_t n = want == 0 ? (errno = ENOSPC, -1) : ::write(fd_, bytes + done, want);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) {
            if (n == 0) errno = EIO;
            return Failed(ZIP_ER_WRITE);
          }
          done += static_cast<zip_uint64_t>(n);
          if (budget_ >= 0) budget_ -= n;
        }
        return static_cast<zip_int64_t>(length);
      }
      case ZIP_SOURCE_SEEK:
      case ZIP_SOURCE_SEEK_WRITE:
        return Seek(data, length);
      case ZIP_SOURCE_TELL:
      case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        return at < 0 ? Failed(ZIP_ER_TELL) : at;
      }
      case ZIP_SOURCE_REMOVE:
        return 0;  // the caller removes the temporary file
      case ZIP_SOURCE_ERROR:
        return Z().error_to_data(&error_, data, length);
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
      default:
        Z().error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  int fd_;
  int64_t budget_;  // bytes a test lets the disk take, -1 for no limit
  zip_error_t error_{};
  int systemError_ = 0;
};

// What a ZIP library error means, in Czech.
std::string ZipErrorText(const zip_error_t* error, int systemError) {
  const int code = Z().error_code_zip(error);
  if (systemError != 0) return SystemErrorText(systemError);
  if (Z().error_system_type(error) == ZIP_ET_SYS && Z().error_code_system(error) != 0)
    return SystemErrorText(Z().error_code_system(error));
  if (code == ZIP_ER_MEMORY) return SystemErrorText(ENOMEM);
  return "Chyba při vytváření archivu ZIP (kód " + DotInteger(code) + ").";
}

class TArchiveWriter {
 public:
  TArchiveWriter(const TBackupReport& report, TBackupResult& result) : report_(report), result_(result) {}
  ~TArchiveWriter() { Discard(); }

  // Lets go of the archive (written or not) and of its output.
  void Discard() {
    if (zip_) Z().discard(zip_);
    zip_ = nullptr;
  }

  // Opens the archive on the output; false (said in Czech) when it cannot.
  bool Open(TArchiveOutput& output, const std::string& archive) {
    output_ = &output;
    archive_ = archive;
    zip_error_t error;
    Z().error_init(&error);
    zip_source_t* source = output.Source(&error);
    if (source) zip_ = Z().open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip_) {
      if (source) Z().source_free(source);
      Error("Archiv " + Quoted(archive) + " nelze vytvořit: " + ZipErrorText(&error, 0));
    }
    Z().error_fini(&error);
    return zip_ != nullptr;
  }

  void AddText(const std::string& name, std::string bytes) {
    texts_.push_back(std::move(bytes));  // must live until the archive is written
    const std::string& kept = texts_.back();
    zip_source_t* source = Z().source_buffer(zip_, kept.data(), kept.size(), 0);
    if (!source || Z().file_add(zip_, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source) Z().source_free(source);
      Fail(name);
    }
  }

  // Adds the mount's tree under `folder`; false when the mount is not there.
  // A mount that is there but cannot be opened fails the backup: its files
  // would be missing from an archive reported as good.
  bool AddMount(const std::string& source, const std::string& folder) {
    int fd = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR) return false;
      Fail(source + "/");
      return true;
    }
    AddFolderEntry(folder);
    AddTree(fd, source, folder);
    return true;
  }

  // Writes the archive; false on any failure so far or now.
  bool Close() {
    if (!result_.failures.empty() || Cancelled()) return false;
    Z().register_cancel_callback_with_state(zip_, &TArchiveWriter::Cancel, nullptr, this);
    if (report_.progress) report_.progress(0);
    if (Z().close(zip_) == 0) {
      zip_ = nullptr;
      if (report_.progress) report_.progress(1);
      return true;
    }
    // A file that failed on reading has named itself already.
    if (!Cancelled() && result_.failures.empty())
      Error(ZipErrorText(Z().get_error(zip_), output_->SystemError()) + " Archiv " + Quoted(archive_) +
            " se nepodařilo zapsat.");
    return false;
  }

  bool Cancelled() {
    if (!result_.cancelled && report_.cancelled && report_.cancelled()) result_.cancelled = true;
    return result_.cancelled;
  }

 private:
  void Log(const std::string& line) {
    if (report_.log) report_.log(line);
  }
  void Error(const std::string& line) {
    Log(line);
    result_.errors.push_back(TrimBlanks(line));
  }

  void Fail(const std::string& fileName) {
    Error("\tChyba - soubor " + Quoted(fileName) + " nebyl vložen do archivu");
    result_.failures.push_back(S_ArchiveItem{fileName, ""});
  }

  void AddFolderEntry(const std::string& name) {
    if (Z().dir_add(zip_, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) Fail(name + "/");
  }

  // A name that the archive would read as a path of its own ("\" is a
  // separator to some unpackers) is stored with "_" instead.
  std::string EntryName(const std::string& folder, const std::string& name) {
    std::string safe = name;
    if (safe.find('\\') != std::string::npos) {
      std::replace(safe.begin(), safe.end(), '\\', '_');
      Log("\tSoubor " + Quoted(folder + "/" + name) + " je v archivu uložen jako " + Quoted(safe));
    }
    return folder + "/" + safe;
  }

  // Entries of an open folder in name order; the folder fd is closed.
  static bool ListFolder(int fd, std::vector<std::string>& names) {
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
      ::close(fd);
      return false;
    }
    errno = 0;
    while (dirent* e = ::readdir(dir)) {
      if (e->d_name[0] == '.') continue;  // ".", ".." and hidden entries
      names.emplace_back(e->d_name);
    }
    const bool ok = errno == 0;
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return ok;
  }

  void AddTree(int fd, const std::string& path, const std::string& folder) {
    std::vector<std::string> names;
    const int listFd = ::dup(fd);
    if (listFd < 0 || !ListFolder(listFd, names)) Fail(path + "/");
    for (const std::string& name : names) {
      if (Cancelled()) break;
      const std::string full = path + "/" + name;
      struct stat st;
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        Fail(full);
        continue;
      }
      if (S_ISLNK(st.st_mode)) {
        Log("\tOdkaz " + Quoted(full) + " není zálohován (vede mimo zálohovanou složku)");
        continue;
      }
      const std::string entry = EntryName(folder, name);
      if (S_ISDIR(st.st_mode)) {
        int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
          Fail(full + "/");
          continue;
        }
        AddFolderEntry(entry);
        AddTree(child, full, entry);
      } else if (S_ISREG(st.st_mode)) {
        AddFile(fd, name, full, entry);
      }
      // Sockets, pipes and devices are not data.
    }
    ::close(fd);
  }

  void AddFile(int folderFd, const std::string& name, const std::string& full, const std::string& entry) {
    // Unreadable files are found now, by name, rather than as one anonymous
    // error when the archive is written.
    int probe = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (probe < 0 || ::fstat(probe, &st) != 0) {
      if (probe >= 0) ::close(probe);
      Fail(full);
      return;
    }
    ::close(probe);
    auto* file = new TFileSource{this, full, static_cast<zip_uint64_t>(st.st_size), st.st_mtime};
    zip_source_t* source = Z().source_function(zip_, &TFileSource::Callback, file);
    if (!source) {
      delete file;
      Fail(full);
      return;
    }
    const zip_int64_t index = Z().file_add(zip_, entry.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      Z().source_free(source);
      Fail(full);
      return;
    }
    // The fastest deflate: data files shrink about tenfold even so, and a
    // backup of a large data folder stays within seconds.
    Z().set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    total_ += static_cast<zip_uint64_t>(st.st_size) + kFileWeight;
    ++result_.files;
  }

  // A file read as the archive is written: reports the bytes read as
  // progress, stops on cancellation, and names the file when it fails.
  struct TFileSource {
    TArchiveWriter* writer;
    std::string path;
    zip_uint64_t size;
    time_t mtime;
    int fd = -1;
    zip_uint64_t offset = 0;
    zip_error_t error{};

    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
      auto* f = static_cast<TFileSource*>(state);
      switch (command) {
        case ZIP_SOURCE_OPEN:
          f->fd = IoOpenFails(f->path) ? -1 : ::open(f->path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
          f->offset = 0;
          if (f->fd < 0) return f->Failed(ZIP_ER_OPEN);
          f->writer->Advance(kFileWeight);
          return 0;
        case ZIP_SOURCE_READ: {
          if (f->writer->Cancelled()) {
            Z().error_set(&f->error, ZIP_ER_CANCELLED, 0);
            return -1;
          }
          // Never more than the size announced, should the file grow.
          const zip_uint64_t want = std::min(length, f->size - f->offset);
          const ssize_t n = want == 0 ? 0 : ::read(f->fd, data, want);
          if (n < 0) return f->Failed(ZIP_ER_READ);
          f->offset += static_cast<zip_uint64_t>(n);
          f->writer->Advance(static_cast<zip_uint64_t>(n));
          return n;
        }
        case ZIP_SOURCE_CLOSE:
          if (f->fd >= 0) ::close(f->fd);
          f->fd = -1;
          return 0;
        case ZIP_SOURCE_STAT: {
          auto* st = SourceArgs<zip_stat_t>(data, length, &f->error);
          if (!st) return -1;
          Z().stat_init(st);
          st->size = f->size;
          st->mtime = f->mtime;
          st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
          return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
          return Z().error_to_data(&f->error, data, length);
        case ZIP_SOURCE_FREE:
          if (f->fd >= 0) ::close(f->fd);
          Z().error_fini(&f->error);
          delete f;
          return 0;
        case ZIP_SOURCE_SUPPORTS:
          return Z().source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
          Z().error_set(&f->error, ZIP_ER_OPNOTSUPP, 0);
          return -1;
      }
    }
    zip_int64_t Failed(int code) {
      Z().error_set(&error, code, errno);
      writer->Fail(path);
      return -1;
    }
  };

  void Advance(zip_uint64_t bytes) {
    done_ += bytes;
    if (report_.progress && total_ > 0) report_.progress(static_cast<double>(done_) / static_cast<double>(total_));
  }
  static int Cancel(zip_t*, void* self) { return static_cast<TArchiveWriter*>(self)->Cancelled() ? 1 : 0; }

  // Progress counts bytes, and each file as this many more: ten thousand
  // small files take their time too.
  static constexpr zip_uint64_t kFileWeight = 4096;

  const TBackupReport& report_;
  TBackupResult& result_;
  TArchiveOutput* output_ = nullptr;
  std::string archive_;
  zip_t* zip_ = nullptr;
  zip_uint64_t total_ = 0, done_ = 0;
  std::vector<std::string> texts_;
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Gives the finished archive its name without ever replacing a file: a hard
// link fails when the name exists; file systems without hard links get a
// rename that refuses to replace, or a check just before a plain rename.
// Whether a name is one of our partial archives: "." + a backup archive's
// name + "." + digits + ".part", with anything after that.
bool PartialArchiveName(const std::string& name) {
  const std::string head = ".GarvBackup_";
  if (name.rfind(head, 0) != 0) return false;
  const size_t zip = name.find(".zip.", head.size());
  if (zip == std::string::npos) return false;
  size_t i = zip + 5;
  const size_t digits = i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  if (i == digits || name.compare(i, 5, ".part") != 0) return false;
  return i + 5 == name.size() || name[i + 5] == '.';
}

// A backup killed while writing leaves its hidden partial archive behind.
// Those of the target folder are removed at the next backup there; one that
// a running backup still writes is locked by it and stays.
void RemoveStalePartialArchives(const std::string& folder, const std::function<void(const std::string&)>& log) {
  const std::string dir = folder.empty() ? "./" : folder;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d))
    if (PartialArchiveName(e->d_name)) names.push_back(e->d_name);
  ::closedir(d);
  for (const std::string& name : names) {
    const std::string path = folder + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (ours && ::unlink(path.c_str()) == 0) log("Odstraněn nedokončený archiv " + Quoted(path));
    ::close(fd);
  }
}

bool Publish(const std::string& temporary, const std::string& archive) {
  if (::link(temporary.c_str(), archive.c_str()) == 0) {
    ::unlink(temporary.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, archive.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (Exists(archive)) return false;
  return ::rename(temporary.c_str(), archive.c_str()) == 0;
}


}  // namespace

TBackupResult CreateBackup(const std::string& archive, const std::vector<std::string>& mounts,
                           const TBackupReport& report) {
  TBackupResult result;
  auto log = [&](const std::string& line) {
    if (report.log) report.log(line);
  };
  auto error = [&](const std::string& line) {
    log(line);
    result.errors.push_back(line);
  };
  if (Exists(archive)) {
    error("Soubor " + Quoted(archive) + " již existuje a nebude přepsán.");
    return result;
  }
  std::string why;
  if (!Zip(&why)) {
    error("Zálohu nelze vytvořit: " + why);
    return result;
  }
  const std::string folder = FolderOf(archive);
  // Said at once, in Czech, rather than after packing everything and then
  // failing on the temporary file.
  if (!folder.empty() && !CRealFileSystem().ForceDirectories(folder)) {
    error("Cílovou složku " + Quoted(folder) + " nelze vytvořit. Zvolte jinou složku.");
    return result;
  }
  // Hidden, so that a backup into a data folder never packs a half-written
  // archive; the random part keeps two backups apart.
  const std::string name = archive.substr(folder.size());
  RemoveStalePartialArchives(folder, log);
  const std::string temporary = folder + "." + name + "." + DotInteger(RandomBelow(1000000000)) + ".part";
  // The archive is written into a file made now: a folder that takes no
  // file is said at once, not after everything has been packed.
  const int fd =
      IoOpenFails(temporary) ? -1 : ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // Held while the archive is written: the next backup's clean-up leaves a
  // partial archive alone while its writer lives.
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
  if (fd < 0) {
    error("Do složky " + Quoted(folder.empty() ? std::string("./") : folder) + " nelze zapisovat: " +
          SystemErrorText(errno) + " Zvolte jinou složku.");
    return result;
  }
  TArchiveOutput output(fd, temporary);
  TArchiveWriter writer(report, result);
  if (!writer.Open(output, archive)) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return result;
  }
  std::vector<TMountFolder> packed;
  for (size_t i = 0; i < mounts.size() && !writer.Cancelled(); ++i) {
    const std::string source = MountSource(mounts[i]);
    const std::string archiveFolder = MountArchiveFolder(static_cast<int>(i + 1), mounts[i]);
    log("Kopíruji " + Quoted(source) + " -> " + Quoted(archiveFolder));
    if (!writer.AddMount(source, archiveFolder)) {
      log("\tSložka " + Quoted(source) + " neexistuje a nebude zálohována");
      continue;
    }
    packed.push_back(TMountFolder{archiveFolder, source});
  }
  writer.AddText("mapping.txt", Utf8ToCp1250(MappingText(packed)));
  log("Kopírování dokončeno");
  log(std::string(46, '='));
  log("Komprimuji " + Quoted(DotInteger(result.files) + " souborů") + " -> " + Quoted(archive));
  bool ok = !packed.empty() || writer.Cancelled();
  if (!ok) error("Žádná ze složek dat nebyla nalezena.");
  ok = ok && writer.Close();
  writer.Discard();
  if (ok && ::fsync(fd) != 0) {
    error(SystemErrorText(errno) + " Archiv " + Quoted(archive) + " se nepodařilo zapsat.");
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error(SystemErrorText(errno) + " Archiv " + Quoted(archive) + " se nepodařilo zapsat.");
    ok = false;
  }
  if (ok && !Publish(temporary, archive)) {
    error("Archiv nelze uložit pod názvem " + Quoted(archive) + ": " + SystemErrorText(errno));
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  if (result.cancelled) log("Záloha přerušena");
  else log(ok ? "Záloha dokončena" : "Záloha se nezdařila");
  result.ok = ok;
  return result;
}
