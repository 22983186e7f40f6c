// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/file_source.h"

#include <fcntl.h>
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

namespace tabulon {

struct FileSource::State {
  std::string path;
  std::shared_ptr<ByteStore> store;
  // What the file was at the last fill (or our own last write), to notice the next change once.
  off_t expectedSize = 0;
  timespec expectedTime{};
  bool watched = true;
  bool pathReported = false;  // another file stood at the path at the last fill
  // Old bytes kept before the program wrote over them in place: from offset to its bytes, apart.
  std::map<Offset, std::vector<std::uint8_t>> preserved;
};

namespace {

// A page's bytes start on a memory page of their own: the kernel copies into a destination that is
// not aligned to a cache line several times slower.
constexpr std::size_t kPageAlignment = 4096;

struct FreeBytes {
  void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};

struct Page {
  std::uint64_t owner = 0;
  std::uint64_t index = 0;
  Offset start = 0;
  std::unique_ptr<std::uint8_t, FreeBytes> bytes;
  std::size_t capacity = 0;  // what `bytes` holds room for: the page size when it was made
  std::size_t length = 0;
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

  void Drop(std::list<std::shared_ptr<Page>>::iterator it) {
    bytes -= (*it)->length;
    where.erase({(*it)->owner, (*it)->index});
    recent.erase(it);
  }

  // A page to fill with `length` bytes: the least recently used one when the cache is full and no
  // thread still reads it, so that a long scan reuses memory already mapped (a fresh block costs a
  // fault for each of its memory pages), else a new one; empty when the memory cannot be had.
  std::shared_ptr<Page> Room(std::size_t length) {
    std::shared_ptr<Page> page;
    while (!recent.empty() && recent.size() >= geometry.pages) {
      auto oldest = std::prev(recent.end());
      if (!page && oldest->use_count() == 1 && (*oldest)->capacity >= length) page = *oldest;
      Drop(oldest);
    }
    if (page) return page;
    page = std::make_shared<Page>();
    const std::size_t capacity = std::max(length, geometry.pageBytes);
    const std::size_t rounded = (capacity + kPageAlignment - 1) / kPageAlignment * kPageAlignment;
    page->bytes.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kPageAlignment, rounded)));
    if (!page->bytes) throw std::bad_alloc();
    page->capacity = capacity;
    return page;
  }
};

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

void FileSource::AcceptCurrentState() {
  std::lock_guard<std::mutex> hold(Cache().lock);
  struct stat info {};
  if (::fstat(fd_, &info) == 0) {
    state_->expectedSize = info.st_size;
    state_->expectedTime = info.st_mtim;
  }
  state_->pathReported = false;
}

void FileSource::Preserve(std::span<const ByteRange> ranges) {
  for (const ByteRange& r : ranges) {
    if (r.at >= size_) continue;
    const Offset count = std::min(r.count, size_ - r.at);
    std::vector<std::uint8_t> old(static_cast<std::size_t>(count));
    for (Offset done = 0; done < count;) {
      const std::span<const std::uint8_t> span = Span(r.at + done, count - done);
      std::memcpy(old.data() + done, span.data(), span.size());
      done += span.size();
    }
    std::lock_guard<std::mutex> hold(Cache().lock);
    // Bytes kept before stay: they are older still. Only what no kept range covers is added.
    auto& kept = state_->preserved;
    Offset at = r.at;
    const Offset end = r.at + count;
    while (at < end) {
      auto next = kept.upper_bound(at);
      if (next != kept.begin()) {
        auto before = std::prev(next);
        if (before->first + before->second.size() > at) {
          at = before->first + before->second.size();
          continue;
        }
      }
      const Offset stop = next == kept.end() ? end : std::min(end, next->first);
      kept.emplace(at, std::vector<std::uint8_t>(old.begin() + static_cast<std::ptrdiff_t>(at - r.at),
                                                 old.begin() + static_cast<std::ptrdiff_t>(stop - r.at)));
      at = stop;
    }
  }
}

std::span<const std::uint8_t> FileSource::Span(Offset at, Offset length) const {
  length = std::min(length, size_ - std::min(at, size_));
  if (length == 0) return {};
  FileCache& cache = Cache();
  if (!state_->preserved.empty()) {
    std::lock_guard<std::mutex> hold(cache.lock);
    const auto& kept = state_->preserved;
    auto next = kept.upper_bound(at);
    if (next != kept.begin()) {
      auto before = std::prev(next);
      const Offset end = before->first + before->second.size();
      if (end > at)
        return {before->second.data() + (at - before->first), static_cast<std::size_t>(std::min(length, end - at))};
    }
    if (next != kept.end()) length = std::min(length, next->first - at);
  }

  const std::size_t pageBytes = cache.geometry.pageBytes;
  const std::uint64_t index = at / pageBytes;
  const std::size_t within = static_cast<std::size_t>(at % pageBytes);
  auto spanOf = [&](const Page& page) {
    return std::span<const std::uint8_t>(page.bytes.get() + within,
                                         static_cast<std::size_t>(std::min<Offset>(length, page.length - within)));
  };
  for (const auto& pinned : pins.pages)
    if (pinned && pinned->owner == id_ && pinned->start <= at && at - pinned->start < pinned->length)
      return {pinned->bytes.get() + (at - pinned->start),
              static_cast<std::size_t>(std::min<Offset>(length, pinned->length - (at - pinned->start)))};

  std::shared_ptr<const Page> page;
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    auto found = cache.where.find({id_, index});
    if (found != cache.where.end() && (*found->second)->length > within) {
      cache.recent.splice(cache.recent.begin(), cache.recent, found->second);
      page = cache.recent.front();
    } else {
      if (found != cache.where.end()) cache.Drop(found->second);
      State& s = *state_;
      bool changed = false;
      struct stat info {};
      const bool known = ::fstat(fd_, &info) == 0;
      if (known && (info.st_size != s.expectedSize || !SameTime(info.st_mtim, s.expectedTime))) {
        s.expectedSize = info.st_size;
        s.expectedTime = info.st_mtim;
        changed = true;
      }
      if (s.watched) {
        struct stat there {};
        const bool other = ::stat(s.path.c_str(), &there) != 0 || there.st_dev != device_ || there.st_ino != inode_;
        if (other && !s.pathReported) changed = true;
        s.pathReported = other;
      }
      const Offset start = index * pageBytes;
      const auto length = static_cast<std::size_t>(std::min<Offset>(pageBytes, size_ - start));
      std::shared_ptr<Page> fresh = cache.Room(length);
      fresh->owner = id_;
      fresh->index = index;
      fresh->start = start;
      fresh->length = length;
      std::size_t got = 0;
      while (got < fresh->length) {
        const ssize_t n = ::pread(fd_, fresh->bytes.get() + got, fresh->length - got, static_cast<off_t>(start + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      if (got < fresh->length) {
        // The file ends early now (or cannot be read there): the rest reads as zeros, and the user is told.
        std::memset(fresh->bytes.get() + got, 0, fresh->length - got);
        // A file that shrank was told of by its size; one that still holds the page cannot be read.
        if (!known || static_cast<Offset>(info.st_size) >= start + fresh->length) changed = true;
      }
      if (changed && s.store) s.store->changedOnDisk = true;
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
