// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/file_source.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <new>
#include <unordered_map>

#include "document/safe_file.h"

namespace tabulon {

struct FileSource::State {
  std::string path;
  std::shared_ptr<ByteStore> store;
  // What the file was at the last fill (or our own last write), to notice the next change once.
  off_t expectedSize = 0;
  timespec expectedTime{};
  bool watched = true;
  bool pathReported = false;  // another file stood at the path at the last fill
  bool mappable = true;       // false once a mapping of the file failed: its pages are copied
  bool ownWrite = false;      // a save of the program's own writes the file now
  // Old bytes kept before the program wrote over them in place, from their offset on, apart: in memory,
  // or in an unnamed temporary file read as a source of its own (from `spillAt`) once those in memory
  // would pass their bound.
  struct Kept {
    Offset length = 0;
    std::vector<std::uint8_t> bytes;
    std::shared_ptr<FileSource> spill;
    Offset spillAt = 0;
  };
  std::map<Offset, Kept> preserved;
  Offset preservedInMemory = 0;
};

namespace {

// A copied page's bytes start on a memory page of their own: the kernel copies into a destination that
// is not aligned to a cache line several times slower.
constexpr std::size_t kPageAlignment = 4096;
// Pages are mapped where the file allows it; where it does not, they are copied, at most this many
// bytes of them in memory.
constexpr std::size_t kCopiedBytes = std::size_t{64} << 20;

struct FreeBytes {
  void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};

// The mapped ranges the bus-error handler may find a fault in: a slot is taken without a lock, since the
// handler reads them at any moment. `begin` is 0 for a free slot and 1 while it is being set.
struct MapSlot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
};
constexpr std::size_t kMapSlots = 8192;
MapSlot mapSlots[kMapSlots];
std::atomic<std::size_t> nextSlot{0};
std::uintptr_t systemPage = 4096;
struct sigaction previousBusAction {};

// Another program shortened a mapped file: its pages past the new end are gone, and touching one raises
// SIGBUS. Zero pages take their place (the size check of the next read tells the user); a bus error
// anywhere else goes on to whoever handled it before.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (MapSlot& slot : mapSlots) {
    const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    if (begin <= 1 || at < begin) continue;
    const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
    if (at >= end) continue;
    const std::uintptr_t page = at & ~(systemPage - 1);
    if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED)
      return;
    break;
  }
  if ((previousBusAction.sa_flags & SA_SIGINFO) != 0 && previousBusAction.sa_sigaction) {
    previousBusAction.sa_sigaction(signal, info, context);
    return;
  }
  if ((previousBusAction.sa_flags & SA_SIGINFO) == 0 && previousBusAction.sa_handler != SIG_DFL &&
      previousBusAction.sa_handler != SIG_IGN) {
    previousBusAction.sa_handler(signal);
    return;
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(SIGBUS, &fallback, nullptr);
  ::raise(SIGBUS);
}

void InstallBusErrorHandler() {
  static const bool installed = [] {
    systemPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &previousBusAction) == 0;
  }();
  (void)installed;
}

// A free slot for [begin, end), or -1 when all are taken.
int TakeSlot(std::uintptr_t begin, std::uintptr_t end) {
  const std::size_t first = nextSlot.fetch_add(1, std::memory_order_relaxed);
  for (std::size_t k = 0; k < kMapSlots; ++k) {
    MapSlot& slot = mapSlots[(first + k) % kMapSlots];
    std::uintptr_t expected = 0;
    if (!slot.begin.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) continue;
    slot.end.store(end, std::memory_order_release);
    slot.begin.store(begin, std::memory_order_release);
    return static_cast<int>((first + k) % kMapSlots);
  }
  return -1;
}

struct Page {
  std::uint64_t owner = 0;
  std::uint64_t index = 0;
  Offset start = 0;
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  // A copied page: its buffer and what it holds room for (the page size when it was made).
  std::unique_ptr<std::uint8_t, FreeBytes> buffer;
  std::size_t capacity = 0;
  // A mapped page: the mapping, from the memory page that holds its start, and its slot.
  void* mapping = nullptr;
  std::size_t mappingLength = 0;
  int slot = -1;

  Page() = default;
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  ~Page() {
    if (!mapping) return;
    mapSlots[slot].begin.store(0, std::memory_order_release);
    ::munmap(mapping, mappingLength);
  }
  bool mapped() const { return mapping != nullptr; }
};

std::atomic<std::uint64_t> nextSourceId{1};

// One cache for every file source: a page is kept while it is among the most recently used.
struct FileCache {
  std::mutex lock;
  FileCacheGeometry geometry = kFileCacheGeometry;
  std::list<std::shared_ptr<Page>> recent;  // most recent first
  struct Key {
    std::uint64_t owner, index;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>()(k.owner * 0x9E3779B97F4A7C15ull ^ k.index);
    }
  };
  std::unordered_map<Key, std::list<std::shared_ptr<Page>>::iterator, KeyHash> where;
  std::uint64_t bytes = 0;
  std::size_t copied = 0;  // the copied pages among them

  void Drop(std::list<std::shared_ptr<Page>>::iterator it) {
    bytes -= (*it)->length;
    if (!(*it)->mapped()) --copied;
    where.erase({(*it)->owner, (*it)->index});
    recent.erase(it);
  }

  // Makes room for one more page, letting the least recently used ones go. For a copy it also keeps the
  // copies within their bound and hands back a copied page of at least `length` bytes that no thread
  // still reads, so that a long scan reuses memory already faulted in (a fresh block costs a fault for
  // each of its memory pages); else null.
  std::shared_ptr<Page> MakeRoom(bool copy, std::size_t length) {
    std::shared_ptr<Page> reusable;
    const auto let_go = [&](std::list<std::shared_ptr<Page>>::iterator it) {
      if (copy && !reusable && !(*it)->mapped() && it->use_count() == 1 && (*it)->capacity >= length) reusable = *it;
      Drop(it);
    };
    while (!recent.empty() && recent.size() >= geometry.pages) let_go(std::prev(recent.end()));
    const std::size_t copies = std::max<std::size_t>(1, kCopiedBytes / geometry.pageBytes);
    while (copy && copied >= copies) {
      auto oldest = std::find_if(recent.rbegin(), recent.rend(), [](const auto& page) { return !page->mapped(); });
      let_go(std::prev(oldest.base()));
    }
    return reusable;
  }
};

// The `length` bytes of the file from `start` as a mapped page, or null where the file cannot be mapped.
std::shared_ptr<Page> MapPage(int fd, Offset start, std::size_t length) {
  const Offset from = start / systemPage * systemPage;
  const auto mappingLength = static_cast<std::size_t>(start - from) + length;
  void* mapping = ::mmap(nullptr, mappingLength, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(from));
  if (mapping == MAP_FAILED) return nullptr;
  const auto begin = reinterpret_cast<std::uintptr_t>(mapping);
  const int slot = TakeSlot(begin, begin + mappingLength);
  if (slot < 0) {
    ::munmap(mapping, mappingLength);
    return nullptr;
  }
  // The disk reads the page ahead of the first touch, as one read would.
  ::madvise(mapping, mappingLength, MADV_WILLNEED);
  auto page = std::make_shared<Page>();
  page->mapping = mapping;
  page->mappingLength = mappingLength;
  page->slot = slot;
  page->data = static_cast<const std::uint8_t*>(mapping) + (start - from);
  page->length = length;
  return page;
}

// A copied page of `length` bytes: `reuse` when there is one, else new; throws when the memory cannot be had.
std::shared_ptr<Page> CopyPage(std::shared_ptr<Page> reuse, std::size_t length, std::size_t pageBytes) {
  if (reuse) {
    reuse->length = length;
    return reuse;
  }
  auto page = std::make_shared<Page>();
  const std::size_t capacity = std::max(length, pageBytes);
  const std::size_t rounded = (capacity + kPageAlignment - 1) / kPageAlignment * kPageAlignment;
  page->buffer.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kPageAlignment, rounded)));
  if (!page->buffer) throw std::bad_alloc();
  page->capacity = capacity;
  page->data = page->buffer.get();
  page->length = length;
  return page;
}

FileCache& Cache() {
  // Never destroyed: a source that a static object holds is destroyed after any static cache would be.
  static FileCache* const cache = new FileCache;
  return *cache;
}

// The pages a thread read last stay alive while it may still use their spans, even once the cache let
// them go: the spans handed out are valid until that thread has read this many pages more.
constexpr std::size_t kPinned = 4;
struct Pins {
  std::array<std::shared_ptr<const Page>, kPinned> pages;
  std::size_t next = 0;
};
thread_local Pins pins;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

FileSource::FileSource(int fd, std::string path, Offset size, std::shared_ptr<ByteStore> store)
    : fd_(fd), id_(nextSourceId++), size_(size), state_(std::make_unique<State>()) {
  InstallBusErrorHandler();
  state_->path = std::move(path);
  state_->store = std::move(store);
  struct stat info {};
  if (::fstat(fd_, &info) == 0) {
    device_ = info.st_dev;
    inode_ = info.st_ino;
    state_->expectedSize = info.st_size;
    state_->expectedTime = info.st_mtim;
  }
  // Scans read a file from start to end: a larger read-ahead keeps the disk ahead of them.
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

FileSource::~FileSource() {
  {
    FileCache& cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    for (auto it = cache.recent.begin(); it != cache.recent.end();) {
      auto next = std::next(it);
      if ((*it)->owner == id_) cache.Drop(it);
      it = next;
    }
  }
  if (fd_ >= 0) ::close(fd_);
}

void FileSource::SetWatched(bool watched) {
  std::lock_guard<std::mutex> hold(Cache().lock);
  state_->watched = watched;
  state_->pathReported = false;
}

void FileSource::SetOwnWrite(bool writing) {
  std::lock_guard<std::mutex> hold(Cache().lock);
  state_->ownWrite = writing;
}

void FileSource::AcceptCurrentState() {
  std::lock_guard<std::mutex> hold(Cache().lock);
  struct stat info {};
  if (::fstat(fd_, &info) == 0) {
    state_->expectedSize = info.st_size;
    state_->expectedTime = info.st_mtim;
  }
  state_->pathReported = false;
}

bool FileSource::CopyOut(Offset at, Offset count, const std::function<bool(std::span<const std::uint8_t>)>& take) {
  for (Offset done = 0; done < count;) {
    const std::span<const std::uint8_t> span = Span(at + done, count - done);
    if (span.empty() || !take(span)) return false;
    done += span.size();
  }
  return true;
}

bool FileSource::Preserve(std::span<const ByteRange> ranges) {
  // Bytes kept before stay: they are older still. Only what no kept range covers is added.
  std::vector<ByteRange> fresh;
  Offset total = 0;
  {
    std::lock_guard<std::mutex> hold(Cache().lock);
    const auto& kept = state_->preserved;
    for (const ByteRange& r : ranges) {
      if (r.at >= size_) continue;
      Offset at = r.at;
      const Offset end = r.at + std::min(r.count, size_ - r.at);
      while (at < end) {
        auto next = kept.upper_bound(at);
        if (next != kept.begin() && std::prev(next)->first + std::prev(next)->second.length > at) {
          at = std::prev(next)->first + std::prev(next)->second.length;
          continue;
        }
        const Offset stop = next == kept.end() ? end : std::min(end, next->first);
        fresh.push_back({at, stop - at});
        total += stop - at;
        at = stop;
      }
    }
  }
  if (fresh.empty()) return true;

  std::vector<State::Kept> copies(fresh.size());
  const Offset inMemory = [] {
    std::lock_guard<std::mutex> hold(Cache().lock);
    return Cache().geometry.keptInMemory;
  }();
  if (state_->preservedInMemory + total <= inMemory) {
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      std::vector<std::uint8_t>& bytes = copies[k].bytes;
      bytes.reserve(static_cast<std::size_t>(fresh[k].count));
      CopyOut(fresh[k].at, fresh[k].count, [&](std::span<const std::uint8_t> span) {
        bytes.insert(bytes.end(), span.begin(), span.end());
        return true;
      });
    }
  } else {
    // More than memory should hold (a whole file written over in place): a temporary file holds them.
    const int fd = OpenUnnamedTemporary(state_->path);
    if (fd < 0) return false;
    Offset written = 0;
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      copies[k].spillAt = written;
      const bool copied = CopyOut(fresh[k].at, fresh[k].count, [&](std::span<const std::uint8_t> span) {
        for (std::size_t done = 0; done < span.size();) {
          const ssize_t n = ::pwrite(fd, span.data() + done, span.size() - done, static_cast<off_t>(written + done));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
          }
          done += static_cast<std::size_t>(n);
        }
        written += span.size();
        return true;
      });
      if (!copied) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
      }
    }
    auto spill = std::make_shared<FileSource>(fd, std::string(), written, nullptr);
    spill->SetWatched(false);
    for (State::Kept& copy : copies) copy.spill = spill;
  }
  std::lock_guard<std::mutex> hold(Cache().lock);
  for (std::size_t k = 0; k < fresh.size(); ++k) {
    copies[k].length = fresh[k].count;
    if (!copies[k].spill) state_->preservedInMemory += fresh[k].count;
    state_->preserved.emplace(fresh[k].at, std::move(copies[k]));
  }
  return true;
}

std::span<const std::uint8_t> FileSource::Span(Offset at, Offset length) const {
  length = std::min(length, size_ - std::min(at, size_));
  if (length == 0) return {};
  FileCache& cache = Cache();
  if (!state_->preserved.empty()) {
    std::shared_ptr<FileSource> spill;
    Offset spillAt = 0;
    {
      std::lock_guard<std::mutex> hold(cache.lock);
      const auto& kept = state_->preserved;
      auto next = kept.upper_bound(at);
      if (next != kept.begin()) {
        auto before = std::prev(next);
        const Offset end = before->first + before->second.length;
        if (end > at) {
          length = std::min(length, end - at);
          if (!before->second.spill)
            return {before->second.bytes.data() + (at - before->first), static_cast<std::size_t>(length)};
          spill = before->second.spill;
          spillAt = before->second.spillAt + (at - before->first);
        }
      }
      if (!spill && next != kept.end()) length = std::min(length, next->first - at);
    }
    if (spill) return spill->Span(spillAt, length);
  }

  const std::size_t pageBytes = cache.geometry.pageBytes;
  const std::uint64_t index = at / pageBytes;
  const auto spanOf = [&](const Page& page) {
    const auto within = static_cast<std::size_t>(at - page.start);
    return std::span<const std::uint8_t>(page.data + within,
                                         static_cast<std::size_t>(std::min<Offset>(length, page.length - within)));
  };
  for (const auto& pinned : pins.pages)
    if (pinned && pinned->owner == id_ && pinned->start <= at && at - pinned->start < pinned->length)
      return spanOf(*pinned);

  std::shared_ptr<const Page> page;
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    auto found = cache.where.find({id_, index});
    if (found != cache.where.end() && (*found->second)->start + (*found->second)->length > at) {
      cache.recent.splice(cache.recent.begin(), cache.recent, found->second);
      page = cache.recent.front();
    } else {
      if (found != cache.where.end()) cache.Drop(found->second);
      struct stat info {};
      const bool known = ::fstat(fd_, &info) == 0;
      bool changed = NoteChange(known ? &info : nullptr);
      const Offset start = index * pageBytes;
      const auto length = static_cast<std::size_t>(std::min<Offset>(pageBytes, size_ - start));
      // Mapped only while the file holds the whole page: past its end a mapping reads nothing.
      std::shared_ptr<Page> fresh;
      if (state_->mappable && known && static_cast<Offset>(info.st_size) >= start + length) {
        cache.MakeRoom(false, length);
        fresh = MapPage(fd_, start, length);
        if (!fresh) state_->mappable = false;
      }
      if (!fresh) {
        fresh = CopyPage(cache.MakeRoom(true, length), length, pageBytes);
        std::uint8_t* bytes = fresh->buffer.get();
        std::size_t got = 0;
        while (got < length) {
          const ssize_t n = ::pread(fd_, bytes + got, length - got, static_cast<off_t>(start + got));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          got += static_cast<std::size_t>(n);
        }
        if (got < length) {
          // The file ends early now (or cannot be read there): the rest reads as zeros, and the user is told.
          std::memset(bytes + got, 0, length - got);
          // A file that shrank was told of by its size; one that still holds the page cannot be read.
          if (!known || static_cast<Offset>(info.st_size) >= start + length) changed = true;
        }
        ++cache.copied;
      }
      if (changed && state_->store) state_->store->changedOnDisk = true;
      fresh->owner = id_;
      fresh->index = index;
      fresh->start = start;
      cache.recent.push_front(fresh);
      cache.where[{id_, index}] = cache.recent.begin();
      cache.bytes += fresh->length;
      page = std::move(fresh);
    }
  }
  pins.pages[pins.next] = page;
  pins.next = (pins.next + 1) % kPinned;
  return spanOf(*page);
}

bool FileSource::NoteChange(const struct stat* info) const {
  State& s = *state_;
  bool changed = false;
  if (info && !s.ownWrite && (info->st_size != s.expectedSize || !SameTime(info->st_mtim, s.expectedTime))) {
    s.expectedSize = info->st_size;
    s.expectedTime = info->st_mtim;
    changed = true;
  }
  if (s.watched) {
    struct stat there {};
    const bool other = ::stat(s.path.c_str(), &there) != 0 || there.st_dev != device_ || there.st_ino != inode_;
    if (other && !s.pathReported) changed = true;
    s.pathReported = other;
  }
  return changed;
}

void FileSource::CheckForChange() {
  struct stat info {};
  const bool known = ::fstat(fd_, &info) == 0;
  std::lock_guard<std::mutex> hold(Cache().lock);
  if (NoteChange(known ? &info : nullptr) && state_->store) state_->store->changedOnDisk = true;
}

std::vector<std::shared_ptr<FileSource>> LiveFiles(ByteStore& store) {
  std::lock_guard<std::mutex> hold(store.filesLock);
  std::vector<std::shared_ptr<FileSource>> live;
  std::erase_if(store.files, [&](const std::weak_ptr<FileSource>& file) {
    std::shared_ptr<FileSource> alive = file.lock();
    if (!alive) return true;
    live.push_back(std::move(alive));
    return false;
  });
  return live;
}

void AddFile(ByteStore& store, const std::shared_ptr<FileSource>& file) {
  std::lock_guard<std::mutex> hold(store.filesLock);
  store.files.push_back(file);
}

bool ReadsWhole(Offset size) {
  FileCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  return size <= cache.geometry.pageBytes;
}

bool ReadWholeFile(int fd, Offset size, Piece& piece) {
  std::uint8_t* out = nullptr;
  if (!OwnChunk(static_cast<std::size_t>(size), piece, out)) {
    errno = ENOMEM;
    return false;
  }
  for (Offset got = 0; got < size;) {
    const ssize_t n = ::pread(fd, out + got, static_cast<std::size_t>(size - got), static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = 0;
      return false;
    }
    got += static_cast<Offset>(n);
  }
  return true;
}

void SetFileCacheGeometry(FileCacheGeometry geometry) {
  FileCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  while (!cache.recent.empty()) cache.Drop(cache.recent.begin());
  cache.geometry = geometry;
  for (auto& pinned : pins.pages) pinned.reset();
}

std::uint64_t CachedFileBytes() {
  FileCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  return cache.bytes;
}

}  // namespace tabulon
