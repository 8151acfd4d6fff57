// Fuzz target: the input is decoded into a sequence of export calls on a small pool of host
// images, streams and writers, as a careless host would make them: handles that are valid, 0,
// freed, altered or of another kind, sizes and types that fit their buffer or not, parameters at
// and beyond their limits, and null pointers. After every call the invariant is checked: a
// failing status leaves every value the host holds, and every byte of its live buffers, exactly
// as it was (apart from the few documented outputs of a failing call).
//
// The harness plays a host that keeps its duties: it passes pointers to valid memory and arrays
// of the documented sizes. It mirrors the library's live objects from what the calls hand back,
// so it reads a buffer only while the library still owns it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <set>
#include <string>
#include <vector>

#include "ocuvex.h"

namespace {

// The pools are small on purpose of reach: with few slots, random bytes often pick the same image,
// stream or writer again, so calls meet the results of earlier ones.
constexpr int kImages = 4;
constexpr int kStreams = 2;
constexpr int kWriters = 2;
// Counts steps, not calls: a step that only alters the host's values uses one up as well.
constexpr int kMaxCalls = 48;
// Results larger than this are not asked for: the target stays fast. Larger requests that the
// interface refuses (beyond 2^31-1 bytes) are still made.
constexpr int64_t kAffordableBytes = int64_t{1} << 20;
constexpr int64_t kInterfaceLimit = std::numeric_limits<int32_t>::max();

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();

// Values around the limits of 8, 16 and 32 bits. 46341 is the smallest integer whose square,
// 2147488281, exceeds 2^31-1, so 46341 x 46341 overflows a signed 32-bit product; 65536 x 65536 is
// 2^32 and wraps to 0 in 32 bits.
const int32_t kInts[] = {0,     1,     2,       3,           4,       5,          7,   8,
                         9,     16,    -1,      -2,          -7,      255,        256, 65535,
                         65536, 46341, kMaxInt, kMaxInt - 1, kMinInt, kMinInt + 1};
const int32_t kSizes[] = {1, 2, 3, 4, 5, 8, 13, 16, 0, -1, kMaxInt, kMinInt, 65536, 46341};
// The order matters: setValuesCall picks from the first five entries, so these must stay the plain
// one-channel types 0, 2, 5 and 6 and the three-channel 16. The repeats make them likelier in a
// pick from the whole table. Later entries carry bits above OpenCV's 12-bit type mask, and 4088 is
// 8-bit with 512 channels.
const int32_t kTypes[] = {0, 2, 5, 6,  16, 0,  2,       5,       6,           16,          1,   3,
                          4, 7, 8, 24, 30, -1, kMaxInt, kMinInt, 16 | 0x4000, 0 | 0x10000, 4088};
// Besides ordinary values, the table holds both infinities, NaN, negative zero, the smallest
// denormal and numbers near the ends of the float and double ranges, which raw input bytes would
// rarely form.
const double kReals[] = {0.0,
                         1.0,
                         -1.0,
                         0.5,
                         2.0,
                         3.0,
                         127.5,
                         255.0,
                         256.0,
                         65535.0,
                         1e9,
                         -1e9,
                         3.4e38,
                         -3.4e38,
                         1e300,
                         -1e300,
                         1e-300,
                         4.9e-324,
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(),
                         0.25,
                         100.0,
                         -0.0};
const char* const kFourccs[] = {"MJPG", "XVID", "0", "-1", "", "ZZZZ", "M", "\xff\xff\xff\xff"};

// Reads the input byte by byte; past its end every read gives 0.
class Input {
 public:
  // Keeps the pointer without copying, so the bytes must outlive this object.
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  // Since 0 is a multiple of everything, chance() is true on every read past the end: maybeNull
  // then gives null and ref() gives a null handle pointer. A step that runs out of input still
  // ends, mostly in a refused call.
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Built from the low byte up with shifts, so the same input gives the same number whatever the
  // machine's byte order.
  uint32_t word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= uint32_t{byte()} << (8 * i);
    return w;
  }
  uint64_t wide() { return uint64_t{word()} | (uint64_t{word()} << 32); }
  // True about once in n.
  bool chance(int n) { return byte() % n == 0; }
  template <class T, size_t N>
  T pick(const T (&table)[N]) {
    // One byte chooses the entry, so a table of more than 256 entries would have some that are
    // never reached.
    return table[byte() % N];
  }
  int32_t integer() {
    const uint8_t b = byte();
    // About 78 % of the reads (200 of 256) take a table value. Bytes 200 to 239 give a small
    // number: 200 % 64 - 20 is -12 and 239 % 64 - 20 is 27. The last 16 byte values read four more
    // bytes and give any 32-bit number.
    if (b < 200) return kInts[b % std::size(kInts)];
    if (b < 240) return static_cast<int32_t>(b % 64) - 20;
    return static_cast<int32_t>(word());
  }
  double real() {
    const uint8_t b = byte();
    // Bytes from 220 up read eight more and use them as the bits of a double, so any value can
    // come out, NaN and denormals included. The copy through memcpy is the defined way to
    // reinterpret the bits.
    if (b < 220) return kReals[b % std::size(kReals)];
    double d;
    const uint64_t bits = wide();
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The mask drops the flag bits above the type proper, so 16 | 0x4000 counts 3 bytes a pixel just
// as 16 does.
int64_t pixelBytes(int32_t type) { return CV_ELEM_SIZE(type & CV_MAT_TYPE_MASK); }

// Bytes of an image of that size and type as the interface counts them; -1 for a negative size,
// and no more than 2^62 (a count that large is refused anyway).
int64_t imageBytes(int64_t width, int64_t height, int32_t type) {
  // Zero sides are not negative and give 0 bytes. Callers compare with upper limits, so both -1
  // and 0 pass as affordable and the request is made.
  if (width < 0 || height < 0) return -1;
  const int64_t pixels = width * height;  // at most 2^62
  // The cap comes before the multiplication, because 2^62 pixels times even 3 bytes would overflow
  // 64 bits.
  return pixels > (int64_t{1} << 52) ? int64_t{1} << 62 : pixels * pixelBytes(type);
}

// A request the harness makes: small enough to be quick, or so large that it must be refused.
bool affordable(int64_t width, int64_t height, int32_t type) {
  // The gap between the two limits is what is left out. 1024 x 1024 of type 0 is exactly 2^20
  // bytes and is asked for; 46341 x 16 of type 16 is 2224368 bytes and is not; 65536 x 65536 of
  // type 0 is 2^32 bytes and is asked for again, to be refused.
  const int64_t bytes = imageBytes(width, height, type);
  return bytes <= kAffordableBytes || bytes > kInterfaceLimit;
}

bool knownStatus(int32_t status) {
  // 18 is left out, so a call that returns it ends the run. A status added to the interface has to
  // be added here too.
  return (status >= -1 && status <= 17) || (status >= 19 && status <= 22);
}

// Export calls made by this process, reported when it ends.
uint64_t callsMade = 0;

// Aborting is what makes the fuzzer keep the input. abort() runs no exit handlers, so after a
// failure the count of calls is not printed and the folder stays on disk.
[[noreturn]] void fail(const char* call, const char* what, int32_t status) {
  std::fprintf(stderr, "invariant broken by %s (status %d): %s\n", call, status, what);
  std::fflush(stderr);
  std::abort();
}

// Files the calls read and write, made once per process in a folder of their own.
struct Files {
  // The paths are kept for the whole process, so the c_str() pointers that the calls take from
  // them stay valid.
  std::string folder;
  std::string colourVideo, greyVideo, tinyPng, garbage, empty;
  std::vector<std::string> written;  // paths writeImage and openVideoWriter may create
  std::vector<std::string> readable;
};

// The first call builds everything and later calls return the same object. It is never deleted, so
// the exit handler can still read the folder's name. Files written by one input stay for the
// inputs after it.
Files& files() {
  static Files* f = [] {
    auto* made = new Files();
    // OpenCV's gPhoto2 backend, tried for every source that opens as nothing else, enumerates
    // USB devices through a port driver that it unloads again, leaking what it allocated there.
    // No call here uses a gPhoto2 camera. Set before OpenCV's video backends are first used.
    setenv("OPENCV_VIDEOIO_PRIORITY_GPHOTO2", "0", 1);
    // An array and not a literal, because mkdtemp writes the six characters it chose over the X's.
    char pattern[] = "/tmp/ocuvex-fuzz-XXXXXX";
    made->folder = mkdtemp(pattern);
    const std::string& d = made->folder;
    made->colourVideo = d + "/colour.avi";
    made->greyVideo = d + "/grey.avi";
    made->tinyPng = d + "/tiny.png";
    made->garbage = d + "/garbage.png";
    made->empty = d + "/empty.jpg";
    // Two videos that differ in size and in colour, 6 x 4 in colour and 5 x 3 in grey, so moving
    // from one stream to the other changes the size of the image written back. Note that cv::Size
    // takes the width first and cv::Mat the rows.
    cv::VideoWriter colour(made->colourVideo, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 5,
                           cv::Size(6, 4), true);
    cv::VideoWriter grey(made->greyVideo, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 5,
                         cv::Size(5, 3), false);
    // The frames differ in brightness, so a read that returned an old frame would not look like
    // the next one.
    for (int i = 0; i < 4; ++i) {
      colour.write(cv::Mat(4, 6, CV_8UC3, cv::Scalar(40 * i, 20, 200)));
      grey.write(cv::Mat(3, 5, CV_8UC1, cv::Scalar(60 * i)));
    }
    // Releasing the writers finishes both files before any stream opens them.
    colour.release();
    grey.release();
    std::FILE* png = std::fopen(made->tinyPng.c_str(), "wb");
    std::vector<uchar> encoded;
    cv::imencode(".png", cv::Mat(3, 2, CV_8UC1, cv::Scalar(7)), encoded);
    std::fwrite(encoded.data(), 1, encoded.size(), png);
    std::fclose(png);
    std::FILE* junk = std::fopen(made->garbage.c_str(), "wb");
    // The eight bytes of the PNG signature, then text: a reader that goes by the signature takes
    // it for a PNG and fails later, inside the decoder. 17 counts the 16 characters and the
    // closing NUL.
    std::fwrite("\x89PNG\r\n\x1a\n garbage", 1, 17, junk);
    std::fclose(junk);
    std::fclose(std::fopen(made->empty.c_str(), "wb"));
    // Among the paths are one in a folder that does not exist and, from the last entry, the folder
    // itself, so that writing fails in different ways.
    for (const char* name : {"/a.png", "/b.jpg", "/c.bmp", "/d.tif", "/e.pgm", "/f.unknown",
                             "/nofolder/g.png", "/h.avi", "/i.mkv", "/j.mp4", ""})
      made->written.push_back(d + name);
    made->readable = {made->tinyPng,     made->garbage, made->empty, made->colourVideo, d,
                      d + "/missing.png"};
    // What writeImage or a video writer produced can be read back by a later call; until then
    // these paths name missing files.
    for (const std::string& w : made->written) made->readable.push_back(w);
    // Camera numbers 0 and 1 open the tiny videos instead of a device; 2 names a missing file.
    // Other camera numbers are never asked for: probing devices is slow.
    setenv("OCUVEX_CAMERA_0", made->colourVideo.c_str(), 1);
    // These variables go with the camera numbers the steps ask for, which are a byte modulo 3. A
    // wider range there needs a variable here.
    setenv("OCUVEX_CAMERA_1", made->greyVideo.c_str(), 1);
    setenv("OCUVEX_CAMERA_2", (d + "/missing.avi").c_str(), 1);
    // No window may open: the calibration refuses to run without a display.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    return made;
  }();
  return *f;
}

// The four values as the host holds them. After mutate() they need not describe the buffer, or
// even name one, so the size of a live buffer is taken from liveBuffers_ and not from here.
struct Slot {
  ImageHandle handle = 0;
  int32_t width = 0;
  int32_t height = 0;
  PixelType type = 0;
  bool operator==(const Slot& o) const {
    return handle == o.handle && width == o.width && height == o.height && type == o.type;
  }
};

// Pointers to one slot's four values, one of them sometimes null.
struct Ref {
  // The pointers lead into images_ itself, so what a call writes back lands in the host's own
  // values, where expectUnchanged and follow look for it.
  ImageHandle* h;
  int32_t* w;
  int32_t* ht;
  PixelType* t;
};

// The host of one input. run() takes steps; a step either alters the host's values or makes a call
// through call(), which takes a snapshot, runs the export, compares after a failure and then
// brings the live and stale lists up to date. Those lists are the harness's own record of what the
// library holds, and they decide which memory may be read.
class Host {
 public:
  explicit Host(Input& in) : in_(in) {}

  void run() {
    // The end of the input is looked at between steps only; a step already begun completes with
    // the zeros that Input gives. cleanUp() runs in both cases, so nothing is held over for the
    // next input.
    for (int calls = 0; calls < kMaxCalls && !in_.done(); ++calls) step();
    cleanUp();
  }

 private:
  // ---- the host's own actions on its values (not calls) ----------------------------------
  void mutate() {
    // Only the host's variables change here. A live handle that is overwritten stays in
    // liveBuffers_, so cleanUp() still frees its buffer even though no slot names it any more.
    Slot& s = images_[in_.byte() % kImages];
    switch (in_.byte() % 9) {
      case 0: s.handle = 0; break;
      case 1: s.handle = staleOf(staleBuffers_); break;
      case 2:
        // Added as unsigned, where wrapping is defined, since the handle may already be any 64-bit
        // number. One step lands just inside a buffer, the other 64 bytes on.
        s.handle = static_cast<int64_t>(static_cast<uint64_t>(s.handle) + (in_.chance(2) ? 1 : 64));
        break;
      case 3: s.handle = static_cast<int64_t>(in_.wide()); break;
      // Two slots may then name one buffer. When a call replaces it through one of them, the other
      // is left with a stale handle, as with a host that copied its variables.
      case 4: s.handle = images_[in_.byte() % kImages].handle; break;       // a copy kept
      case 5: s.handle = in_.chance(2) ? streams_[0] : writers_[0]; break;  // another kind
      case 6: s.width = in_.pick(kSizes); break;
      case 7: s.height = in_.pick(kSizes); break;
      default: s.type = in_.pick(kTypes); break;
    }
    // Streams and writers change in addition to the image, each about one time in four. The
    // objects they named stay in the live sets until cleanUp() closes them.
    if (in_.chance(4)) streams_[in_.byte() % kStreams] = mutatedObject(staleStreams_);
    if (in_.chance(4)) writers_[in_.byte() % kWriters] = mutatedObject(staleWriters_);
  }

  int64_t mutatedObject(const std::vector<int64_t>& stale) {
    // 0, a closed object, an image's handle, or any number at all. The image's handle checks that
    // the library tells the kinds apart and does not just look for a known number.
    switch (in_.byte() % 4) {
      case 0: return 0;
      case 1: return staleOf(stale);
      case 2: return images_[0].handle;
      default: return static_cast<int64_t>(in_.wide());
    }
  }

  int64_t staleOf(const std::vector<int64_t>& stale) {
    // Before anything has been freed the list is empty and a modulo by its size would divide by
    // zero, so the fixed number 8 is given.
    return stale.empty() ? 8 : stale[in_.byte() % stale.size()];
  }

  Ref ref(int slot) {
    // At most one of the four pointers becomes null, in about one call in 24, so most calls get
    // past the check for null and the check is still tried for each pointer.
    Slot& s = images_[slot];
    Ref r{&s.handle, &s.width, &s.height, &s.type};
    if (in_.chance(24)) {
      switch (in_.byte() % 4) {
        case 0: r.h = nullptr; break;
        case 1: r.w = nullptr; break;
        case 2: r.ht = nullptr; break;
        default: r.t = nullptr; break;
      }
    }
    return r;
  }

  int slot() { return in_.byte() % kImages; }
  // For parameters other than an image's four. Many calls use it inside the lambda they pass to
  // call(), so those input bytes are read after the snapshot is taken.
  template <class T>
  T* maybeNull(T* p) {
    return in_.chance(20) ? nullptr : p;
  }

  // ---- snapshots and the invariant ---------------------------------------------------------
  struct Snapshot {
    std::array<Slot, kImages> images;
    std::array<StreamHandle, kStreams> streams;
    std::array<WriterHandle, kWriters> writers;
    // Keyed by handle, so a buffer shared by two slots is copied once.
    std::map<ImageHandle, std::vector<uint8_t>> bytes;
  };

  Snapshot take() const {
    Snapshot s{images_, streams_, writers_, {}};
    for (const Slot& slot : images_) {
      // Only a handle on record as live is read through. An altered, freed or invented number is
      // kept in the snapshot as a value, and its address is not touched.
      const auto found = liveBuffers_.find(slot.handle);
      if (found == liveBuffers_.end() || s.bytes.count(slot.handle)) continue;
      const auto* p = reinterpret_cast<const uint8_t*>(static_cast<intptr_t>(slot.handle));
      // The length is the one recorded when the library handed the buffer over. The slot's size
      // may have been altered since and could run past the end.
      s.bytes[slot.handle].assign(p, p + found->second);
    }
    return s;
  }

  void expectUnchanged(const char* call, int32_t status, const Snapshot& before,
                       bool pixelsMayChange) const {
    // The snapshot passed in is the expected state, already adjusted by the call's patch, so a
    // documented output compares as equal.
    for (int i = 0; i < kImages; ++i)
      if (!(images_[i] == before.images[i])) fail(call, "an image's four values changed", status);
    if (streams_ != before.streams) fail(call, "a stream handle changed", status);
    if (writers_ != before.writers) fail(call, "a writer handle changed", status);
    if (pixelsMayChange) return;
    // Reads the buffers again through the old handles. This relies on the rule being checked: a
    // failing call must not have freed them, and under an address sanitizer a freed one shows up
    // right here.
    for (const auto& [handle, bytes] : before.bytes) {
      const auto* p = reinterpret_cast<const uint8_t*>(static_cast<intptr_t>(handle));
      if (!std::equal(bytes.begin(), bytes.end(), p)) fail(call, "pixels changed", status);
    }
  }

  // After any call: what the host's values now name is what the library holds.
  void follow(const Snapshot& before, bool oldBuffersKept) {
    // An unchanged handle means the same buffer, so only slots whose handle moved are looked at. A
    // new handle in place of a live one means the library freed the old buffer.
    for (int i = 0; i < kImages; ++i) {
      const Slot& now = images_[i];
      const ImageHandle old = before.images[i].handle;
      if (now.handle == old) continue;
      // erase gives 1 only for a handle that was on record, so a number the host had invented is
      // not remembered as freed. When the old buffer is kept, its entry stays and cleanUp() frees
      // it.
      if (!oldBuffersKept && liveBuffers_.erase(old)) remember(staleBuffers_, old);
      if (now.handle != 0) {
        const int64_t bytes = imageBytes(now.width, now.height, now.type);
        // A handle other than 0 must come with a positive size: the bytes recorded next decide how
        // much later snapshots read.
        if (bytes <= 0) fail("(write-back)", "a new buffer with an empty size", 0);
        // The library may hand out an address it freed before. The handle is then in both
        // liveBuffers_ and staleBuffers_, which cleanUp() allows for.
        liveBuffers_[now.handle] = static_cast<size_t>(bytes);
      }
    }
    followObjects(before.streams, streams_, liveStreams_, staleStreams_);
    followObjects(before.writers, writers_, liveWriters_, staleWriters_);
  }

  // The same bookkeeping for streams and writers, which have no size to record. An open that
  // replaces an object retires the old handle and adds the new one; a close leaves 0, and nothing
  // is added.
  template <size_t N>
  void followObjects(const std::array<int64_t, N>& before, const std::array<int64_t, N>& now,
                     std::set<int64_t>& live, std::vector<int64_t>& stale) {
    for (size_t i = 0; i < N; ++i) {
      if (now[i] == before[i]) continue;
      if (live.erase(before[i])) remember(stale, before[i]);
      if (now[i] != 0) live.insert(now[i]);
    }
  }

  static void remember(std::vector<int64_t>& stale, int64_t handle) {
    // Keeps the 16 latest and drops the oldest, so one byte can choose among them and the list
    // stays short.
    if (stale.size() >= 16) stale.erase(stale.begin());
    stale.push_back(handle);
  }

  // One call: snapshot, call, invariant, follow. `exceptions` names what a failing call of this
  // export may still write (documented outputs).
  struct Exceptions {
    bool pixelsMayChange = false;  // blur's 6
    bool succeeds = false;         // maskFromContour's 10 writes its outputs
    bool oldBuffersKept = false;   // allocateMemory overwrites without freeing
  };

  // body makes the export call and gives its status. patch runs after it and may look at the
  // host's values as the call left them; it edits the expected snapshot and the exceptions for
  // outputs that a failure is allowed to write.
  template <class Call, class Patch>
  void call(const char* name, Call&& body, Patch&& patch) {
    // Must come before body(), which writes straight into the host's values.
    const Snapshot before = take();
    // Printed before the call, so when the export crashes, the last line of the trace names it and
    // the values it was given.
    if (tracing()) trace(name);
    ++callsMade;
    const int32_t status = body();
    if (tracing()) std::fprintf(stderr, "  -> %d\n", status);
    // Checked for success and failure alike, before the status is used to choose an exception.
    if (!knownStatus(status)) fail(name, "a status outside the table", status);
    Exceptions ex;
    // A copy, since patch changes it while follow() needs the true state from before. If
    // allocateMemory fails with 4 and leaves the handle 0, expected holds 0 and the comparison
    // passes, while before still holds the old handle, which stays on record as live.
    Snapshot expected = before;
    patch(status, expected, ex);
    // A success is not compared here: its results are checked, if at all, inside the body that
    // made the call.
    if (status != 0 && !ex.succeeds) expectUnchanged(name, status, expected, ex.pixelsMayChange);
    follow(before, ex.oldBuffersKept);
  }
  template <class Call>
  void call(const char* name, Call&& body) {
    // For exports with no documented output on failure: the patch does nothing, so any change
    // after a failure ends the run.
    call(name, body, [](int32_t, Snapshot&, Exceptions&) {});
  }

  // OCUVEX_FUZZ_TRACE=1 lists every call with the host's values, to read a kept input.
  static bool tracing() {
    // Read from the environment once; setting the variable later in the process has no effect.
    static const bool on = std::getenv("OCUVEX_FUZZ_TRACE") != nullptr;
    return on;
  }
  void trace(const char* name) const {
    std::fprintf(stderr, "%s:", name);
    for (const Slot& s : images_)
      std::fprintf(stderr, " [%llx %d x %d t %d]", static_cast<unsigned long long>(s.handle),
                   s.width, s.height, s.type);
    std::fprintf(stderr, "\n");
  }

  // ---- the calls ---------------------------------------------------------------------------
  void step() {
    // One byte chooses the step. A multiple of 5 alters the host's values, which is about a fifth
    // of the steps; the other values choose a call by their remainder modulo 47.
    const uint8_t op = in_.byte();
    if (op % 5 == 0) return mutate();
    // Both slots are drawn for every call, even when only one is used, so the bytes that follow
    // mean the same parameters. a and b may be the same slot, which gives a call one image in both
    // places.
    int a = slot(), b = slot();
    Slot& A = images_[a];
    // Op 45 never gets here, being a multiple of 5, but 92, 139 and 186 do and reach case 45.
    // Changing 47, the 5 above or the numbers of the cases would change what every stored input
    // does.
    switch (op % 47) {
      case 0: {
        if (!affordable(A.width, A.height, A.type)) return;
        call(
            "allocateMemory",
            [&] { return allocateMemory(ref(a).h, &A.width, &A.height, &A.type); },
            [&](int32_t status, Snapshot& e, Exceptions& ex) {
              ex.oldBuffersKept = true;
              // With this status the export may have written 0 over the handle. Any other value
              // left there by a failure still counts as a change.
              if (status == 4 && A.handle == 0) e.images[a].handle = 0;
            });
        return;
      }
      case 1: {
        ImageHandle* h = in_.chance(16) ? nullptr : &A.handle;
        call("freeMemory", [&] { return freeMemory(h); });
        return;
      }
      case 2:
      case 3:
      case 4: return setValuesCall(a);
      case 5: {
        // The array holds what the four values describe, up to the largest buffer the harness
        // ever has made: a description beyond that must be refused before anything is copied.
        std::vector<uint8_t> out(outputBytes(A), 0xA5);
        Ref r = ref(a);
        void* values = maybeNull(out.data());
        call(
            "getValues", [&] { return getValues(r.h, r.w, r.ht, r.t, values); },
            [&](int32_t status, Snapshot& e, Exceptions&) {
              // A failing call may set both sides to 0, but only together and with status 2; a
              // single side changed, or any other status, is still reported.
              if (status == 2 && A.width == 0 && A.height == 0) {
                e.images[a].width = 0;
                e.images[a].height = 0;
              }
            });
        return;
      }
      case 6: {
        const PixelType target = in_.pick(kTypes);
        Ref r = ref(a);
        // Budgeted for the type asked for and not the present one, since a cast from type 0 to
        // type 6 makes the buffer eight times as large.
        if (!affordable(A.width, A.height, target)) return;
        call("typeCast", [&] { return typeCast(r.h, r.w, r.ht, r.t, target); });
        return;
      }
      case 7: {
        char text[41];
        char* p = maybeNull(text);
        uint16_t word = 0;
        call("copyright", [&] { return copyright(p); });
        // The two calls below go around call(): they take none of the host's values, so there is
        // nothing to compare and only the count is kept.
        callsMade += 2;
        WinWORD(in_.integer(), &word);
        if (opticalCharacterRecognition() != 1) fail("opticalCharacterRecognition", "not 1", 0);
        return;
      }
      case 8:
      case 9:
      case 10:
      case 11: {
        using Arith = int32_t (*)(ImageHandle*, int32_t*, int32_t*, PixelType*, ImageHandle*,
                                  int32_t*, int32_t*, PixelType*, double);
        static const Arith ops[] = {addImages, subtractImages, multiplyImages, divideImages};
        static const char* const names[] = {"addImages", "subtractImages", "multiplyImages",
                                            "divideImages"};
        // The four exports share one signature, so the case number picks the entry: op 57 gives 57
        // % 47 = 10, and 10 - 8 = 2 is multiplyImages. The two tables must keep the same order.
        const int which = op % 47 - 8;
        Ref r = ref(a);
        Ref s = ref(b);
        // All four pointers null leave the second image out altogether, unlike ref(), which makes
        // a single one null.
        if (in_.chance(6)) s = Ref{nullptr, nullptr, nullptr, nullptr};
        const double scalar = in_.real();
        call(names[which],
             [&] { return ops[which](r.h, r.w, r.ht, r.t, s.h, s.w, s.ht, s.t, scalar); });
        return;
      }
      case 12: {
        Ref r = ref(a), s = ref(b);
        const double w1 = in_.real(), w2 = in_.real();
        call("overlayImages",
             [&] { return overlayImages(r.h, r.w, r.ht, r.t, w1, s.h, s.w, s.ht, s.t, w2); });
        return;
      }
      case 13: {
        Ref r = ref(a);
        const int32_t colour = in_.integer();
        // Counted as three bytes a pixel, the type 16 of a colour result, whatever type the slot
        // has now.
        if (!affordable(A.width, A.height, 16)) return;
        call("tintImage", [&] { return tintImage(r.h, r.w, r.ht, r.t, colour); });
        return;
      }
      case 14: {
        Ref r = ref(a);
        call("invert", [&] { return invert(r.h, r.w, r.ht, r.t); });
        return;
      }
      case 15: {
        Ref r = ref(a);
        const double lo = in_.real(), hi = in_.real();
        call("threshold", [&] { return threshold(r.h, r.w, r.ht, r.t, lo, hi); });
        return;
      }
      case 16: {
        Ref r = ref(a);
        const int32_t kw = in_.integer(), kh = in_.integer();
        if (tracing()) std::fprintf(stderr, "kernel %d x %d\n", kw, kh);
        // Kernels whose line buffers the filter would really allocate stay small; larger ones
        // must be refused before anything is allocated.
        if (kw > 0 && kh > 0 && A.width >= 0 && kw <= 2 * int64_t{A.width} + 1 &&
            kh <= 2 * int64_t{A.height} + 1) {
          const int64_t line = (int64_t{A.width} + kw) * 8 * 3 + 256;
          // A line that is already beyond the interface's limit is not multiplied by the height,
          // which could overflow 64 bits for the largest kernels.
          const int64_t buffers = line > kInterfaceLimit ? line : line * (int64_t{kh} + 1);
          if (buffers > kAffordableBytes * 16 && buffers <= kInterfaceLimit) return;
        }
        call(
            "blur", [&] { return blur(r.h, r.w, r.ht, r.t, kw, kh); },
            [&](int32_t status, Snapshot&, Exceptions& ex) { ex.pixelsMayChange = status == 6; });
        return;
      }
      case 17: {
        Ref r = ref(a);
        const double t1 = in_.real(), t2 = in_.real();
        call("canny", [&] { return canny(r.h, r.w, r.ht, r.t, t1, t2); });
        return;
      }
      case 18: {
        Ref r = ref(a);
        int32_t nw = in_.pick(kSizes), nh = in_.pick(kSizes);
        const int32_t interpolation = in_.integer();
        // The budget is for the new size in the slot's present type; the old size plays no part in
        // what resize allocates for its result.
        if (!affordable(nw, nh, A.type)) return;
        call("resize", [&] {
          return resize(r.h, r.w, r.ht, r.t, maybeNull(&nw), maybeNull(&nh), interpolation);
        });
        return;
      }
      case 19: {
        Ref r = ref(a);
        const double mean = in_.real(), deviation = in_.real();
        call("gaussianNoise", [&] { return gaussianNoise(r.h, r.w, r.ht, r.t, mean, deviation); });
        return;
      }
      case 20: {
        Ref r = ref(a);
        const double v1 = in_.real(), v2 = in_.real();
        call("saltPepperNoise", [&] { return saltPepperNoise(r.h, r.w, r.ht, r.t, v1, v2); });
        return;
      }
      case 21: {
        Ref r = ref(a), m = ref(b);
        const int32_t radius = in_.integer(), method = in_.integer();
        // Inpainting costs up to 201 x 201 steps a pixel (OpenCV caps the radius at 100): only
        // small images, to keep the target fast.
        if (imageBytes(A.width, A.height, 0) > 4096) return;
        call("inpaint",
             [&] { return inpaint(r.h, r.w, r.ht, r.t, m.h, m.w, m.ht, m.t, radius, method); });
        return;
      }
      case 22: {
        Ref r = ref(a);
        int32_t corners[4];
        for (int32_t& c : corners) c = in_.integer();
        call("cropImage", [&] { return cropImage(r.h, r.w, r.ht, r.t, maybeNull(corners)); });
        return;
      }
      case 23: {
        Ref r = ref(a), m = ref(b);
        call("ROIFromMask", [&] { return ROIFromMask(r.h, r.w, r.ht, r.t, m.h, m.w, m.ht, m.t); });
        return;
      }
      case 24: return extractLineCall(a);
      case 25: {
        // Asked before the call because the size of the table depends on the pixels and cannot be
        // told from the slot alone.
        if (!affordableTable(A)) return;
        Ref r = ref(a), t = ref(b);
        call("calculateContours",
             [&] { return calculateContours(r.h, r.w, r.ht, r.t, t.h, t.w, t.ht, t.t); });
        return;
      }
      case 26: return maskFromContourCall(a);
      case 27: {
        Ref r = ref(a), m = ref(b);
        // An absent mask as a host would pass it: handle 0 beside the image's own size. The width
        // and height pointers are then the same variables for the image and the mask.
        if (in_.chance(3)) m = Ref{&zeroMask_.handle, &A.width, &A.height, &zeroMask_.type};
        double out[5] = {};
        double* p[5];
        for (int i = 0; i < 5; ++i) p[i] = maybeNull(&out[i]);
        call("statistics", [&] {
          return statistics(r.h, r.w, r.ht, r.t, m.h, m.w, m.ht, m.t, p[0], p[1], p[2], p[3], p[4]);
        });
        return;
      }
      case 28: {
        Ref r = ref(a);
        const std::vector<std::string>& paths = files().readable;
        const std::string& path = paths[in_.byte() % paths.size()];
        const char* p = maybeNull(path.c_str());
        call("readImage", [&] { return readImage(r.h, r.w, r.ht, r.t, p); });
        return;
      }
      case 29: {
        Ref r = ref(a);
        const std::vector<std::string>& paths = files().written;
        const std::string& path = paths[in_.byte() % paths.size()];
        const char* p = maybeNull(path.c_str());
        const int32_t png = in_.integer(), jpeg = in_.integer();
        call("writeImage", [&] { return writeImage(r.h, r.w, r.ht, r.t, p, png, jpeg); });
        return;
      }
      case 30: {
        StreamHandle* s = maybeNull(&streams_[in_.byte() % kStreams]);
        const int32_t camera = in_.byte() % 3;
        call(
            "openCameraStream", [&] { return openCameraStream(s, camera); },
            [&](int32_t status, Snapshot& e, Exceptions&) {
              // If the open failed after it had released the object in the variable, the handle is
              // expected to be 0 and not its old value.
              releasedOnFailure(status, s, e.streams);
            });
        return;
      }
      case 31: {
        StreamHandle* s = maybeNull(&streams_[in_.byte() % kStreams]);
        const std::vector<std::string>& paths = files().readable;
        // The grey video is not in the list of readable paths, so it is chosen here, about one
        // time in three. That also raises the share of opens that succeed.
        const char* p = in_.chance(3) ? files().greyVideo.c_str()
                                      : maybeNull(paths[in_.byte() % paths.size()].c_str());
        if (tracing()) std::fprintf(stderr, "path %s\n", p ? p : "(null)");
        call(
            "openFileStream", [&] { return openFileStream(s, p); },
            [&](int32_t status, Snapshot& e, Exceptions&) {
              releasedOnFailure(status, s, e.streams);
            });
        return;
      }
      case 32: {
        StreamHandle* s = maybeNull(&streams_[in_.byte() % kStreams]);
        call("closeStream", [&] { return closeStream(s); });
        return;
      }
      case 33:
      case 34: {
        const StreamHandle* s = maybeNull(&streams_[in_.byte() % kStreams]);
        Ref r = ref(a);
        call("readImageFromCameraStream",
             [&] { return readImageFromCameraStream(s, r.h, r.w, r.ht, r.t); });
        return;
      }
      case 35: {
        const StreamHandle* s = maybeNull(&streams_[in_.byte() % kStreams]);
        const int32_t property = in_.integer();
        double value = in_.real();
        double* v = maybeNull(&value);
        // Reading and writing a property share one case and the same parameters, so the choice
        // costs a byte and no case number.
        if (in_.chance(2)) {
          call("readPropertyFromCameraStream",
               [&] { return readPropertyFromCameraStream(s, property, v); });
        } else {
          call("writePropertyFromCameraStream",
               [&] { return writePropertyFromCameraStream(s, property, v); });
        }
        return;
      }
      case 36: {
        Ref r = ref(a);
        const int32_t camera = in_.byte() % 3;
        call("snapshot", [&] { return snapshot(r.h, r.w, r.ht, r.t, camera); });
        return;
      }
      case 37: {
        WriterHandle* w = maybeNull(&writers_[in_.byte() % kWriters]);
        const std::vector<std::string>& paths = files().written;
        const char* path = maybeNull(paths[in_.byte() % paths.size()].c_str());
        const char* fourcc = maybeNull(in_.pick(kFourccs));
        const int32_t fps = in_.integer();
        // Half of the time the writer takes the slot's own size, so that a later
        // writeImageToVideoWriter with that slot finds a writer its frame fits.
        int32_t fw = in_.chance(2) ? A.width : in_.pick(kSizes);
        int32_t fh = in_.chance(2) ? A.height : in_.pick(kSizes);
        const int32_t colour = in_.integer();
        if (!affordable(fw, fh, 16)) return;
        if (tracing())
          std::fprintf(stderr, "path %s, fourcc %s, %d fps, %d x %d, colour %d\n",
                       path ? path : "(null)", fourcc ? fourcc : "(null)", fps, fw, fh, colour);
        call(
            "openVideoWriter",
            [&] {
              return openVideoWriter(w, path, fourcc, fps, maybeNull(&fw), maybeNull(&fh), colour);
            },
            [&](int32_t status, Snapshot& e, Exceptions&) {
              releasedOnFailure(status, w, e.writers);
            });
        return;
      }
      case 38:
      case 39: {
        const WriterHandle* w = maybeNull(&writers_[in_.byte() % kWriters]);
        Ref r = ref(a);
        call("writeImageToVideoWriter",
             [&] { return writeImageToVideoWriter(w, r.h, r.w, r.ht, r.t); });
        return;
      }
      case 40: {
        WriterHandle* w = maybeNull(&writers_[in_.byte() % kWriters]);
        call("closeVideoWriter", [&] { return closeVideoWriter(w); });
        return;
      }
      case 41: {
        // Seven free characters, any of which may be 0; the eighth is not written and stays 0, so
        // the string ends inside the array.
        char text[8] = {};
        for (int i = 0; i < 7; ++i) text[i] = static_cast<char>(in_.byte());
        int32_t code = in_.integer();
        char buffer[5] = {};
        call("fourCCStringToInt",
             [&] { return fourCCStringToInt(maybeNull(text), maybeNull(&code)); });
        // Takes the number the call above may just have written, so on success the pair is a round
        // trip; otherwise it is a number from the input.
        call("fourCCIntToString",
             [&] { return fourCCIntToString(maybeNull(buffer), maybeNull(&code)); });
        return;
      }
      case 42: {
        // Only calls that end before any window or camera: a null pointer or a pattern that is
        // not one of the three.
        double matrix[9] = {}, coefficients[5] = {}, error = 0;
        const char* pattern = in_.chance(2) ? "NOPE" : "";
        const bool nullArray = in_.chance(2);
        const int32_t bw = in_.integer(), bh = in_.integer();
        const int32_t frames = in_.integer(), delay = in_.integer();
        // Counted here because the call goes around call(): it has no image, stream or writer for
        // a snapshot to cover.
        ++callsMade;
        const int32_t status =
            calibrateCamera(0, "out.xml", pattern, bw, bh, nullArray ? nullptr : matrix,
                            coefficients, &error, 0, frames, delay, 0, 0, in_.integer());
        const double zero[9] = {};
        // The null array is expected to be reported as 2 even though the pattern is wrong as well,
        // so this also fixes the order of the two checks.
        if (status != (nullArray ? 2 : -1)) fail("calibrateCamera", "unexpected status", status);
        if (std::memcmp(matrix, zero, sizeof matrix) ||
            std::memcmp(coefficients, zero, sizeof coefficients) || error != 0)
          fail("calibrateCamera", "arrays written", status);
        return;
      }
      case 43:
      case 44: {
        Ref r = ref(a);
        // A plausible camera to begin with, focal length 100 and centre (2, 2). Each array is
        // replaced as a whole about half of the time, so the good one often meets a wild one.
        double matrix[9] = {100, 0, 2, 0, 100, 2, 0, 0, 1};
        double coefficients[5] = {};
        if (in_.chance(2))
          for (double& m : matrix) m = in_.real();
        if (in_.chance(2))
          for (double& c : coefficients) c = in_.real();
        call("undistort", [&] {
          return undistort(r.h, r.w, r.ht, r.t, maybeNull(matrix), maybeNull(coefficients));
        });
        return;
      }
      // Preparing and searching share one place: the other calls keep their numbers, so stored
      // inputs still reach the calls they were found with.
      case 45:
        // The measuring tools and the shape searches share an op value of their own (233) that
        // no kept input uses.
        if (op == 233) return in_.chance(2) ? toolCall(a) : shapeCall(a, b);
        return in_.chance(2) ? prepareCall(a, b) : searchCall(a, b);
      // The codes' calls have an op value of their own that no kept input uses (187, among the
      // drawing calls' five), so the kept inputs still reach the calls they were found with; the
      // plane's, the overlay's and the text's calls share another (234).
      case 46:
        if (op == 234) return in_.chance(2) ? planeCall(a) : textCall(a);
        return op == 187 ? codesCall(a) : drawCall(a);
      default: return setValuesCall(a);
    }
  }

  // A parameter of the image-preparing exports: mostly one near their ranges, now and then any.
  int32_t smallOrAny(int32_t span) {
    // The small values run from -1 to span - 2, so each range includes one step below zero: a span
    // of 9 gives -1 to 7. One read in three is any integer.
    return in_.chance(3) ? in_.integer() : static_cast<int32_t>(in_.byte() % span) - 1;
  }
  // The small values lie between -2 and 13.75 in steps of a quarter.
  double realOrSmall() { return in_.chance(2) ? in_.real() : (in_.byte() % 64) / 4.0 - 2; }

  // Work beyond what the harness affords is not asked for; requests the export refuses still are.
  bool cheapKernel(const Slot& s, int64_t kw, int64_t kh, int64_t times) const {
    // Outside these ranges the export is expected to refuse at once, so the request costs nothing
    // and is made.
    if (kw < 1 || kh < 1 || kw > 255 || kh > 255 || times < 1 || times > 100) return true;
    // Type 0 makes imageBytes count pixels. 1024 x 1024 pixels with an 8 x 8 kernel, once, is
    // exactly 2^26 and still allowed. A negative size gives a negative product and passes, to be
    // refused by the export.
    return imageBytes(s.width, s.height, 0) * kw * kh * times <= (int64_t{1} << 26);
  }
  // A separable filter or a median: its cost grows with the kernel's sides (a side of 0, worked
  // out from a sigma, may come to 255).
  bool cheapSides(const Slot& s, int64_t first, int64_t second) const {
    // Sides the export refuses cost nothing, and 0 costs as much as 255. So 256 x 256 pixels with
    // both sides 0 come to 65536 * 510 = 33423360, just under 2^25.
    const auto cost = [](int64_t side) {
      return side == 0 ? 255 : side >= 1 && side <= 255 ? side : 0;
    };
    return imageBytes(s.width, s.height, 0) * (cost(first) + cost(second)) <= (int64_t{1} << 25);
  }

  // The exports that prepare an image and the geometric ones, with parameters as wild as the
  // others'.
  void prepareCall(int a, int b) {
    // The image's slot and its pointers come first, then the byte that picks the export, then that
    // export's own parameters. b is used by the histogram alone, as its mask.
    Slot& A = images_[a];
    Ref r = ref(a);
    switch (in_.byte() % 15) {
      case 0: {
        const int32_t op = smallOrAny(9), shape = smallOrAny(4), kw = smallOrAny(12),
                      kh = smallOrAny(12), times = smallOrAny(4);
        if (!cheapKernel(A, kw, kh, times)) return;
        call("morphology",
             [&] { return morphology(r.h, r.w, r.ht, r.t, op, shape, kw, kh, times); });
        return;
      }
      case 1: {
        static const int32_t codes[] = {4, 6, 8, 36, 38, 40, 44, 52, 54, 56, 60, 7, -1, 1000};
        const int32_t code = in_.chance(4) ? in_.integer() : in_.pick(codes);
        if (!affordable(A.width, A.height, 16)) return;
        call("convertColor", [&] { return convertColor(r.h, r.w, r.ht, r.t, code); });
        return;
      }
      case 2: {
        const int32_t kw = smallOrAny(12), kh = smallOrAny(12);
        const double sx = realOrSmall(), sy = realOrSmall();
        if (!cheapSides(A, kw, kh)) return;
        call("gaussianBlur", [&] { return gaussianBlur(r.h, r.w, r.ht, r.t, kw, kh, sx, sy); });
        return;
      }
      case 3: {
        const int32_t size = smallOrAny(12);
        if (!cheapSides(A, size, size)) return;
        call("medianBlur", [&] { return medianBlur(r.h, r.w, r.ht, r.t, size); });
        return;
      }
      case 4: {
        const int32_t dx = smallOrAny(4), dy = smallOrAny(4), size = smallOrAny(9);
        // Budgeted at 8 bytes a pixel, the size of type 6, because the result may be wider than
        // the image it is made from.
        if (!affordable(A.width, A.height, 6)) return;
        call("sobel", [&] { return sobel(r.h, r.w, r.ht, r.t, dx, dy, size); });
        return;
      }
      case 5: {
        const int32_t size = smallOrAny(9);
        if (!affordable(A.width, A.height, 6)) return;
        call("laplacian", [&] { return laplacian(r.h, r.w, r.ht, r.t, size); });
        return;
      }
      case 6:
        call("equalizeHistogram", [&] { return equalizeHistogram(r.h, r.w, r.ht, r.t); });
        return;
      case 7: {
        const double clip = realOrSmall();
        const int32_t tx = smallOrAny(66), ty = smallOrAny(66);
        call("clahe", [&] { return clahe(r.h, r.w, r.ht, r.t, clip, tx, ty); });
        return;
      }
      case 8: {
        Ref m = ref(b);
        if (in_.chance(3)) m = Ref{&zeroMask_.handle, &A.width, &A.height, &zeroMask_.type};
        const int32_t bins = in_.chance(3) ? in_.integer() : 1 + in_.byte();
        const double low = realOrSmall(), high = realOrSmall();
        // The host's array holds the bins it asks for (the harness's largest request included).
        std::vector<double> counts(bins >= 1 && bins <= 65536 ? bins : 1, -3.0);
        double* out = maybeNull(counts.data());
        call("histogram", [&] {
          return histogram(r.h, r.w, r.ht, r.t, m.h, m.w, m.ht, m.t, bins, low, high, out);
        });
        return;
      }
      case 9: {
        const double low = realOrSmall(), high = realOrSmall();
        call("normalize", [&] { return normalize(r.h, r.w, r.ht, r.t, low, high); });
        return;
      }
      case 10: {
        const int32_t method = smallOrAny(4), invert = in_.integer();
        double level = -2;
        double* out = maybeNull(&level);
        call("autoThreshold",
             [&] { return autoThreshold(r.h, r.w, r.ht, r.t, method, invert, out); });
        return;
      }
      case 11: {
        const int32_t method = smallOrAny(4), block = smallOrAny(12), invert = in_.integer();
        const double offset = in_.real();
        if (!cheapSides(A, block, block)) return;
        call("adaptiveThreshold",
             [&] { return adaptiveThreshold(r.h, r.w, r.ht, r.t, method, block, offset, invert); });
        return;
      }
      case 12: {
        const double angle = in_.real(), cx = realOrSmall(), cy = realOrSmall();
        const double scale = in_.chance(2) ? in_.real() : 0.25 + (in_.byte() % 16) / 4.0;
        const int32_t interpolation = smallOrAny(7), whole = in_.byte() % 3;
        // Only the whole turned image can outgrow the slot's own size. Angles and scales that are
        // not finite, or a scale not above 0, have no size to estimate and go straight to the
        // export.
        if (whole != 0 && std::isfinite(angle) && std::isfinite(scale) && scale > 0) {
          // The whole turned image's sides, as the export works them out (within a pixel).
          const double turn = angle * CV_PI / 180;
          const double c = std::fabs(std::cos(turn)), s = std::fabs(std::sin(turn));
          const double w = std::fabs(static_cast<double>(A.width)),
                       h = std::fabs(static_cast<double>(A.height));
          // The box around the turned image, with 2 pixels of margin a side. 100 x 50 turned by 90
          // degrees at scale 2 gives (2 * 50 + 2) x (2 * 100 + 2), that is 102 x 202.
          const double pixels = (scale * (w * c + h * s) + 2) * (scale * (w * s + h * c) + 2);
          // The upper bound is twice the interface's limit, in pixels, because this is an
          // estimate: near the limit it cannot tell whether the export would refuse the request or
          // carry it out.
          if (pixels * 8 > double(kAffordableBytes) && pixels < double(kInterfaceLimit) * 2) return;
        }
        call("rotateImage", [&] {
          return rotateImage(r.h, r.w, r.ht, r.t, angle, cx, cy, scale, interpolation, whole);
        });
        return;
      }
      case 13: {
        double from[8], to[8];
        for (int i = 0; i < 8; ++i) {
          // Mostly whole numbers from 0 to 23, near the small images, so a fair share of the
          // quadrilaterals is usable; points may still coincide or cross.
          from[i] = in_.chance(6) ? in_.real() : in_.byte() % 24;
          to[i] = in_.chance(6) ? in_.real() : in_.byte() % 24;
        }
        int32_t tw = in_.pick(kSizes), th = in_.pick(kSizes);
        const int32_t interpolation = smallOrAny(7);
        if (!affordable(tw, th, 6)) return;
        call("warpPerspective", [&] {
          return warpPerspective(r.h, r.w, r.ht, r.t, maybeNull(from), maybeNull(to), tw, th,
                                 interpolation);
        });
        return;
      }
      default: {
        const int32_t mode = smallOrAny(8);
        call("flipImage", [&] { return flipImage(r.h, r.w, r.ht, r.t, mode); });
        return;
      }
    }
  }

  // ---- searches and drawings -----------------------------------------------------------------
  // A search's result arrays: `capacity` places each and a margin that must stay untouched, filled
  // with a mark. After a failure nothing may be written; after a success only the first
  // min(count, capacity) places.
  struct Arrays {
    // A mark no search is likely to give. Tests on it are written as !(x == kMark), so that a NaN
    // counts as written too.
    static constexpr double kMark = -7777.5;
    static constexpr int32_t kIntMark = -77;
    // A negative capacity gives no places, and more than 64 is not given room, so capacity() must
    // not return more than 64. The four extra elements of each array are the margin.
    Arrays(int32_t capacity, int doubles, int ints)
        : places(static_cast<size_t>(std::clamp(capacity, 0, 64))),
          real(doubles, std::vector<double>(places + 4, kMark)),
          whole(ints, std::vector<int32_t>(places + 4, kIntMark)) {}
    // Has to stay the first member: members are initialised in the order of their declaration, and
    // real and whole take their length from it.
    size_t places;
    std::vector<std::vector<double>> real;
    std::vector<std::vector<int32_t>> whole;
    // Also tells whether the export wrote its count: a success that leaves -5, as with a null
    // count pointer, is reported as a negative count.
    int32_t count = -5;
    void check(const char* name, int32_t status) const {
      if (status != 0 && count != -5) fail(name, "count written on a failure", status);
      if (status == 0 && count < 0) fail(name, "a negative count", status);
      // The count may exceed the capacity, since it tells how many were found. With 3 places and a
      // count of 7, three elements may differ from the mark and the fourth on may not.
      const size_t written = status == 0 ? std::min(places, static_cast<size_t>(count)) : 0;
      for (const auto& array : real)
        for (size_t i = written; i < array.size(); ++i)
          if (!(array[i] == kMark)) fail(name, "a result written beyond its place", status);
      for (const auto& array : whole)
        for (size_t i = written; i < array.size(); ++i)
          if (array[i] != kIntMark) fail(name, "a result written beyond its place", status);
    }
  };

  int32_t capacity() {
    // 160 of the 256 bytes give 0 to 8 places, 40 give a negative capacity, and the rest the full
    // 64.
    const uint8_t b = in_.byte();
    if (b < 160) return b % 9;
    if (b < 200) return in_.chance(2) ? -1 : kMinInt;
    return 64;
  }

  // A coordinate mostly on or near the small images, now and then anything.
  double coordinate() {
    return in_.chance(4) ? in_.real()
                         : static_cast<double>(in_.byte() % 24) - 2 + 0.25 * (in_.byte() % 4);
  }

  // The slope's work grows with the line's length times the kernel's width.
  static bool affordableCaliper(double x0, double y0, double x1, double y1, double sigma) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    // Written with the negation so that a NaN, for which each comparison is false, counts as
    // affordable and reaches the export; an infinite length does not.
    return !(length * (6 * sigma + 1) > 2e7);
  }

  // The segments' search costs a vote per edge pixel and angle.
  static bool affordableSegments(const Slot& s, double rho, double theta) {
    if (!(rho > 0) || !(theta > 0)) return true;
    // The search's table is angles times distances. For 8 x 8 pixels, rho 1 and theta 0.1 that is
    // 32 angles by 33 distances, and the votes are at most 64 * 32 = 2048.
    const double angles = std::floor(CV_PI / theta) + 1;
    const double distances = std::round((2.0 * (double(s.width) + s.height) + 1) / rho);
    if (distances < 1 || angles * distances > (1 << 24)) return true;  // refused
    return double(s.width) * s.height * angles <= 2e7;
  }

  // Each case checks its result arrays inside the body given to call(), right after the export
  // returns, and so before the general comparison. The parameters are wild about as often as in
  // the other calls, and the costly searches are limited first.
  void searchCall(int a, int b) {
    Slot& A = images_[a];
    Ref r = ref(a);
    const int32_t cap = capacity();
    // The largest number of double arrays any case needs is four; each case sets the ones it
    // passes.
    double* q[4];
    switch (in_.byte() % 6) {
      case 0: {
        Ref p = ref(b);
        // The usual values are 1, 3 and 5, OpenCV's normalised methods, whose scores suit a limit
        // between 0 and 1.
        const int32_t method = in_.chance(4) ? in_.integer() : 1 + 2 * (in_.byte() % 3);
        const double minScore = in_.chance(2) ? in_.real() : 0.25 * (in_.byte() % 5);
        const double minDistance = in_.chance(2) ? in_.real() : in_.byte() % 6;
        Arrays out(cap, 3, 0);
        for (int i = 0; i < 3; ++i) q[i] = maybeNull(out.real[i].data());
        int32_t* count = maybeNull(&out.count);
        call("matchTemplate", [&] {
          const int32_t status = matchTemplate(r.h, r.w, r.ht, r.t, p.h, p.w, p.ht, p.t, method,
                                               minScore, minDistance, cap, q[0], q[1], q[2], count);
          out.check("matchTemplate", status);
          return status;
        });
        return;
      }
      case 1: {
        const double x0 = coordinate(), y0 = coordinate(), x1 = coordinate(), y1 = coordinate();
        const double sigma = in_.chance(3) ? in_.real() : 0.5 * (1 + in_.byte() % 8);
        const double strength = in_.chance(3) ? in_.real() : in_.byte() % 8;
        const int32_t polarity = in_.chance(4) ? in_.integer() : in_.byte() % 3 - 1;
        if (!affordableCaliper(x0, y0, x1, y1, sigma)) return;
        Arrays out(cap, 4, 0);
        for (int i = 0; i < 4; ++i) q[i] = maybeNull(out.real[i].data());
        int32_t* count = maybeNull(&out.count);
        call("findEdges", [&] {
          const int32_t status = findEdges(r.h, r.w, r.ht, r.t, x0, y0, x1, y1, sigma, strength,
                                           polarity, cap, q[0], q[1], q[2], q[3], count);
          out.check("findEdges", status);
          return status;
        });
        return;
      }
      case 2: {
        const int32_t connectivity = in_.chance(4) ? in_.integer() : (in_.chance(2) ? 4 : 8);
        const double lo = in_.chance(2) ? in_.real() : in_.byte() % 4;
        const double hi = in_.chance(2) ? in_.real() : 1e9;
        Arrays out(cap, 3, 4);
        for (int i = 0; i < 3; ++i) q[i] = maybeNull(out.real[i].data());
        int32_t* box[4];
        for (int i = 0; i < 4; ++i) box[i] = maybeNull(out.whole[i].data());
        int32_t* count = maybeNull(&out.count);
        call("analyzeBlobs", [&] {
          const int32_t status = analyzeBlobs(r.h, r.w, r.ht, r.t, connectivity, lo, hi, cap, q[0],
                                              q[1], q[2], box[0], box[1], box[2], box[3], count);
          out.check("analyzeBlobs", status);
          return status;
        });
        return;
      }
      case 3: {
        const double rho = in_.chance(3) ? in_.real() : 1 + in_.byte() % 3;
        // The usual steps are 4, 2 and 1 degrees: 180 divided by 45, 90 and 180.
        const double theta = in_.chance(3) ? in_.real() : CV_PI / (45 << (in_.byte() % 3));
        const int32_t votes = in_.chance(3) ? in_.integer() : 1 + in_.byte() % 8;
        const double length = in_.chance(3) ? in_.real() : in_.byte() % 6;
        const double gap = in_.chance(3) ? in_.real() : in_.byte() % 4;
        if (!affordableSegments(A, rho, theta)) return;
        Arrays out(cap, 4, 0);
        for (int i = 0; i < 4; ++i) q[i] = maybeNull(out.real[i].data());
        int32_t* count = maybeNull(&out.count);
        call("houghLines", [&] {
          const int32_t status = houghLines(r.h, r.w, r.ht, r.t, rho, theta, votes, length, gap,
                                            cap, q[0], q[1], q[2], q[3], count);
          out.check("houghLines", status);
          return status;
        });
        return;
      }
      case 4: {
        const double dp = in_.chance(3) ? in_.real() : 1 + in_.byte() % 2;
        const double distance = in_.chance(3) ? in_.real() : 1 + in_.byte() % 8;
        const double edge = in_.chance(3) ? in_.real() : 50 + in_.byte() % 100;
        const double centre = in_.chance(3) ? in_.real() : 1 + in_.byte() % 20;
        const int32_t r0 = in_.chance(3) ? in_.integer() : in_.byte() % 6;
        const int32_t r1 = in_.chance(3) ? in_.integer() : in_.byte() % 12;
        // Every centre is weighed against every edge point: only small images, as for inpaint.
        if (imageBytes(A.width, A.height, 0) > 4096) return;
        Arrays out(cap, 3, 0);
        for (int i = 0; i < 3; ++i) q[i] = maybeNull(out.real[i].data());
        int32_t* count = maybeNull(&out.count);
        call("houghCircles", [&] {
          const int32_t status = houghCircles(r.h, r.w, r.ht, r.t, dp, distance, edge, centre, r0,
                                              r1, cap, q[0], q[1], q[2], count);
          out.check("houghCircles", status);
          return status;
        });
        return;
      }
      default: {
        // fitShape takes no image, so it goes around call() and its status and results are checked
        // here. The arrays hold 17 points and n is cut to 17; a negative n is passed as it is.
        std::vector<double> x(17), y(17);
        const int32_t n = in_.chance(6) ? in_.integer() : in_.byte() % 17;
        for (int i = 0; i < 17; ++i) {
          x[i] = in_.chance(8) ? in_.real() : in_.byte() % 9;
          y[i] = in_.chance(8) ? in_.real() : in_.byte() % 9;
        }
        const int32_t shape = in_.chance(6) ? in_.integer() : in_.byte() % 4;
        std::array<double, 6> result;
        result.fill(Arrays::kMark);
        double rms = Arrays::kMark;
        ++callsMade;
        const int32_t status = fitShape(maybeNull(x.data()), maybeNull(y.data()), std::min(n, 17),
                                        shape, maybeNull(result.data()), maybeNull(&rms));
        if (!knownStatus(status)) fail("fitShape", "a status outside the table", status);
        // The results used by each shape: 4 for shape 0, 3 for shape 1, 5 for the others. The
        // array has 6, so at least one place must keep its mark even after a success.
        const int used = shape == 0 ? 4 : shape == 1 ? 3 : 5;
        for (int i = status == 0 ? used : 0; i < 6; ++i)
          if (!(result[i] == Arrays::kMark))
            fail("fitShape", "a result written beyond its place", status);
        if (status != 0 && !(rms == Arrays::kMark))
          fail("fitShape", "rms written on a failure", status);
        return;
      }
    }
  }

  // ---- the measuring tools: caliper pairs, rakes, spokes, blob features -------------------

  // A rake's work: each caliper's samples, at most the image's diagonal, times the kernel.
  bool affordableRake(const Slot& s, int64_t lines, double length, double sigma) const {
    // Values outside these ranges are expected to be refused, so they need no estimate. The
    // negated form sends a NaN sigma the same way.
    if (!(sigma >= 0.5 && sigma <= 50) || lines < 1 || lines > 3600) return true;  // refused
    // A caliper longer than the image samples only the part that lies within it, so a huge length
    // costs no more than the diagonal.
    const double inside = std::min(length, std::hypot(double(s.width), double(s.height)) + 2);
    return !(lines * inside * (6 * sigma + 2) > 2e7);
  }

  // The results of findLine and findCircle: `places` values, rmsDistance and used, written on
  // success only.
  struct Fit {
    // Six places for the four values of a line or the three of a circle; those left over must keep
    // the mark.
    std::array<double, 6> values;
    double rms = Arrays::kMark;
    int32_t used = Arrays::kIntMark;
    Fit() { values.fill(Arrays::kMark); }
    void check(const char* name, int32_t status, size_t places, int32_t lines) const {
      for (size_t i = status == 0 ? places : 0; i < values.size(); ++i)
        if (!(values[i] == Arrays::kMark)) fail(name, "a result written beyond its place", status);
      if (status != 0 && (!(rms == Arrays::kMark) || used != Arrays::kIntMark))
        fail(name, "rms or used written on a failure", status);
      // A line needs at least 2 points and a circle 3, and no more can be used than there were
      // calipers or spokes. A NaN rms fails the negated test, and so does one left at its mark.
      if (status == 0 && (used < int32_t(places == 4 ? 2 : 3) || used > lines || !(rms >= 0)))
        fail(name, "used or rms out of their range", status);
    }
  };

  // Sigma, strength and polarity are read for all four tools, though the blob measurement does not
  // use them, so the byte that picks the tool stays in one place.
  void toolCall(int a) {
    const Slot& A = images_[a];
    Ref r = ref(a);
    const double sigma = in_.chance(3) ? in_.real() : 0.5 * (1 + in_.byte() % 6);
    const double strength = in_.chance(3) ? in_.real() : in_.byte() % 8;
    const int32_t polarity = in_.chance(4) ? in_.integer() : in_.byte() % 3 - 1;
    switch (in_.byte() % 4) {
      case 0: {
        const int32_t cap = capacity();
        const double x0 = coordinate(), y0 = coordinate(), x1 = coordinate(), y1 = coordinate();
        // Mostly odd widths from 1 to 11.
        const int32_t band = in_.chance(4) ? in_.integer() : 1 + 2 * (in_.byte() % 6);
        // Two separate costs: smoothing along the line, and reading each line of the band. The
        // second uses sigma 0.5, the smallest affordableRake estimates, and a band clamped to 1 to
        // 255, so that out-of-range values do not skip the estimate.
        if (!affordableCaliper(x0, y0, x1, y1, sigma) ||
            !affordableRake(A, std::clamp(band, 1, 255), std::hypot(x1 - x0, y1 - y0), 0.5))
          return;
        Arrays out(cap, 3, 0);
        double* q[3];
        for (int i = 0; i < 3; ++i) q[i] = maybeNull(out.real[i].data());
        int32_t* count = maybeNull(&out.count);
        call("measurePairs", [&] {
          const int32_t status = measurePairs(r.h, r.w, r.ht, r.t, x0, y0, x1, y1, band, sigma,
                                              strength, polarity, cap, q[0], q[1], q[2], count);
          out.check("measurePairs", status);
          return status;
        });
        return;
      }
      case 1: {
        const double x0 = coordinate(), y0 = coordinate(), x1 = coordinate(), y1 = coordinate();
        const double searchWidth = in_.chance(3) ? in_.real() : 1 + in_.byte() % 24;
        const int32_t calipers = in_.chance(4) ? in_.integer() : 1 + in_.byte() % 40;
        if (!affordableRake(A, calipers, searchWidth, sigma)) return;
        Fit out;
        call("findLine", [&] {
          const int32_t status = findLine(
              r.h, r.w, r.ht, r.t, x0, y0, x1, y1, searchWidth, calipers, sigma, strength, polarity,
              maybeNull(out.values.data()), maybeNull(&out.rms), maybeNull(&out.used));
          out.check("findLine", status, 4, calipers);
          return status;
        });
        return;
      }
      case 2: {
        const double cx = coordinate(), cy = coordinate();
        const double inner = in_.chance(3) ? in_.real() : in_.byte() % 12;
        const double outer = in_.chance(3) ? in_.real() : inner + in_.byte() % 24;
        const int32_t spokes = in_.chance(4) ? in_.integer() : 2 + in_.byte() % 64;
        if (!affordableRake(A, spokes, outer - inner, sigma)) return;
        Fit out;
        call("findCircle", [&] {
          const int32_t status = findCircle(r.h, r.w, r.ht, r.t, cx, cy, inner, outer, spokes,
                                            sigma, strength, polarity, maybeNull(out.values.data()),
                                            maybeNull(&out.rms), maybeNull(&out.used));
          out.check("findCircle", status, 3, spokes);
          return status;
        });
        return;
      }
      default: {
        const int32_t cap = capacity();
        const int32_t connectivity = in_.chance(4) ? in_.integer() : (in_.chance(2) ? 4 : 8);
        const double lo = in_.chance(2) ? in_.real() : in_.byte() % 4;
        const double hi = in_.chance(2) ? in_.real() : 1e9;
        Arrays out(cap, 1, 0);
        // Each blob has a whole row of features, so the array is made larger than Arrays builds
        // it. Arrays::check counts one value per place and would not fit, hence the checks below.
        out.real[0].assign((out.places + 4) * OCUVEX_BLOB_FEATURES, Arrays::kMark);
        double* features = maybeNull(out.real[0].data());
        int32_t* count = maybeNull(&out.count);
        call("measureBlobs", [&] {
          const int32_t status =
              measureBlobs(r.h, r.w, r.ht, r.t, connectivity, lo, hi, cap, features, count);
          if (status != 0 && out.count != -5) fail("measureBlobs", "count written", status);
          const size_t written =
              status == 0 ? std::min(out.places, size_t(std::max(out.count, 0))) : 0;
          // Starts at the first value after the last full row that may be written, and runs on
          // through the margin of four rows.
          for (size_t i = written * OCUVEX_BLOB_FEATURES; i < out.real[0].size(); ++i)
            if (!(out.real[0][i] == Arrays::kMark))
              fail("measureBlobs", "a result written beyond its place", status);
          return status;
        });
        return;
      }
    }
  }

  // findShape (image a, model b) and transformPoints, with parameters near and far from their
  // ranges. The search's work grows with the image's pixels times its angles and scales: small
  // images and narrow scale ranges only.
  void shapeCall(int a, int b) {
    // About half of the calls go to transformPoints, which takes no image and is checked here
    // without call().
    if (in_.chance(2)) {
      double pose[4] = {coordinate(), coordinate(), in_.chance(3) ? in_.real() : in_.byte() * 1.5,
                        in_.chance(3) ? in_.real() : 0.25 * (in_.byte() % 12)};
      const int32_t mw = in_.chance(3) ? in_.integer() : in_.byte() % 40,
                    mh = in_.chance(3) ? in_.integer() : in_.byte() % 40;
      const int32_t inverse = in_.chance(4) ? in_.integer() : in_.byte() % 2;
      const int32_t n = in_.chance(4) ? in_.integer() : in_.byte() % 9;
      std::array<double, 8> x, y;
      for (int i = 0; i < 8; ++i) x[i] = coordinate(), y[i] = in_.chance(8) ? in_.real() : i;
      const std::array<double, 8> x0 = x, y0 = y;
      ++callsMade;
      const int32_t status = transformPoints(maybeNull(pose), mw, mh, inverse, std::min(n, 8),
                                             maybeNull(x.data()), maybeNull(y.data()));
      if (!knownStatus(status)) fail("transformPoints", "a status outside the table", status);
      // Compared as bytes, because a coordinate may be NaN, which is not equal to itself. After a
      // success the first n points may change and the rest may not; after a failure none may.
      for (int i = status == 0 ? std::clamp(n, 0, 8) : 0; i < 8; ++i)
        if (std::memcmp(&x[i], &x0[i], sizeof x[i]) || std::memcmp(&y[i], &y0[i], sizeof y[i]))
          fail("transformPoints", "a point changed beyond n or on a failure", status);
      return;
    }
    const Slot& A = images_[a];
    // Type 0 makes this a count of pixels, at most 64 x 64 or the like. Negative sizes give -1 and
    // go on, to be refused by the export.
    if (imageBytes(A.width, A.height, 0) > 4096) return;
    Ref r = ref(a), m = ref(b);
    const int32_t cap = capacity();
    const double start = in_.chance(3) ? in_.real() : in_.byte() * 2.0 - 100;
    const double extent = in_.chance(3) ? in_.real() : (in_.chance(2) ? 360 : in_.byte() % 90);
    const double scaleMin = in_.chance(3) ? in_.real() : 0.5 + 0.1 * (in_.byte() % 8);
    const double scaleMax = in_.chance(3) ? in_.real() : scaleMin + 0.1 * (in_.byte() % 8);
    const double minScore = in_.chance(3) ? in_.real() : 0.1 * (in_.byte() % 11);
    const int32_t polarity = in_.chance(4) ? in_.integer() : in_.byte() % 3;
    // Each scale of a wide range is a scan of its own.
    if (scaleMin > 0 && scaleMax <= 4 && scaleMax - scaleMin > 0.2) return;
    const size_t places = static_cast<size_t>(std::clamp(cap, 0, 64));
    // One row of OCUVEX_POSE_VALUES for each place and four single values as the margin.
    std::vector<double> poses(OCUVEX_POSE_VALUES * places + 4, Arrays::kMark);
    int32_t found = -5;
    int32_t* count = maybeNull(&found);
    call("findShape", [&] {
      const int32_t status =
          findShape(r.h, r.w, r.ht, r.t, m.h, m.w, m.ht, m.t, start, extent, scaleMin, scaleMax,
                    minScore, polarity, cap, maybeNull(poses.data()), count);
      if (status != 0 && found != -5) fail("findShape", "count written on a failure", status);
      if (status == 0 && found < 0) fail("findShape", "a negative count", status);
      const size_t written =
          status == 0 ? OCUVEX_POSE_VALUES * std::min(places, static_cast<size_t>(found)) : 0;
      for (size_t i = written; i < poses.size(); ++i)
        if (!(poses[i] == Arrays::kMark))
          fail("findShape", "a pose written beyond its place", status);
      // Each pose written must keep to what was asked: its scale, at index 3, within the range,
      // and its score, at index 4, from minScore to 1. The small allowance covers rounding in the
      // score.
      for (size_t i = 0; i < written; i += OCUVEX_POSE_VALUES)
        if (!(poses[i + 4] >= minScore && poses[i + 4] <= 1 + 1e-9 && poses[i + 3] >= scaleMin &&
              poses[i + 3] <= scaleMax))
          fail("findShape", "a pose outside the ranges asked for", status);
      return status;
    });
  }

  void drawCall(int a) {
    Ref r = ref(a);
    const double colour[3] = {in_.real(), in_.chance(2) ? 255.0 : in_.real(), 7};
    const double* c = maybeNull(colour);
    // A third are any integer; the others are mostly 1 to 4, with some -1, which OpenCV's drawing
    // functions take as filled.
    const int32_t thickness =
        in_.chance(3) ? in_.integer() : (in_.chance(4) ? -1 : 1 + in_.byte() % 4);
    // Read for every shape, in the same order. The circle takes x1 as its radius, and the polygon
    // reads points of its own instead.
    const double x0 = coordinate(), y0 = coordinate(), x1 = coordinate(), y1 = coordinate();
    switch (in_.byte() % 5) {
      case 0:
        call("drawLine",
             [&] { return drawLine(r.h, r.w, r.ht, r.t, x0, y0, x1, y1, c, thickness); });
        return;
      case 1:
        call("drawCircle",
             [&] { return drawCircle(r.h, r.w, r.ht, r.t, x0, y0, x1, c, thickness); });
        return;
      case 2:
        call("drawRectangle",
             [&] { return drawRectangle(r.h, r.w, r.ht, r.t, x0, y0, x1, y1, c, thickness); });
        return;
      case 3: {
        double xs[12], ys[12];
        for (int i = 0; i < 12; ++i) {
          xs[i] = coordinate();
          ys[i] = coordinate();
        }
        // Both forms stay within the 12 points of the arrays: an integer modulo 13 lies between
        // -12 and 12, and a byte modulo 13 between 0 and 12.
        const int32_t n = in_.chance(6) ? in_.integer() % 13 : in_.byte() % 13;
        const int32_t closed = in_.integer();
        call("drawPolygon", [&] {
          return drawPolygon(r.h, r.w, r.ht, r.t, maybeNull(xs), maybeNull(ys), n, closed, c,
                             thickness);
        });
        return;
      }
      default: {
        static const char* const texts[] = {"", "Ocuvex", "12.5 mm", "\xc3\xa9t\xc3\xa9 \xff\x01",
                                            "a long line of text that runs past the image"};
        const char* text = maybeNull(in_.pick(texts));
        const double scale = in_.chance(3) ? in_.real() : 0.25 * (1 + in_.byte() % 8);
        call("drawText",
             [&] { return drawText(r.h, r.w, r.ht, r.t, text, x0, y0, scale, c, thickness); });
        return;
      }
    }
  }

  // The measuring plane, its conversions and the overlay.
  void planeCall(int a) {
    Slot& A = images_[a];
    Ref r = ref(a);
    double camera[9] = {500, 0, 8, 0, 500, 6, 0, 0, 1}, distortion[5] = {-0.2, 0.05, 0, 0, 0};
    if (in_.chance(4))
      for (double& v : camera) v = in_.chance(2) ? in_.real() : v;
    if (in_.chance(4))
      for (double& v : distortion) v = in_.real();
    // The camera matrix and the distortion usually come together or not at all. The chance of one
    // in twenty on each side gives the mixed cases, one present without the other.
    const bool model = in_.chance(2);
    const double* k = model ? maybeNull(camera) : (in_.chance(20) ? camera : nullptr);
    const double* d = model ? maybeNull(distortion) : (in_.chance(20) ? distortion : nullptr);
    switch (in_.byte() % 3) {
      case 0: {
        // The board search's work grows with the picture: only small ones.
        if (imageBytes(A.width, A.height, 0) > 65536) return;
        const int32_t bw = in_.chance(3) ? in_.integer() : 2 + in_.byte() % 8;
        const int32_t bh = in_.chance(3) ? in_.integer() : 2 + in_.byte() % 8;
        const double square = in_.chance(3) ? in_.real() : 1 + in_.byte() % 30;
        // Nine values for the plane and one for the result at index 9, as the two pointers passed
        // below divide them.
        std::array<double, 10> out;
        out.fill(Arrays::kMark);
        call("calibratePlane", [&] {
          const int32_t status = calibratePlane(r.h, r.w, r.ht, r.t, bw, bh, square, k, d,
                                                maybeNull(out.data()), maybeNull(out.data() + 9));
          if (status != 0 &&
              !std::all_of(out.begin(), out.end(), [](double v) { return v == Arrays::kMark; }))
            fail("calibratePlane", "results written on a failure", status);
          return status;
        });
        return;
      }
      case 1: {
        // A mild perspective: mostly a scale of about 0.04 and a shift, with small terms in the
        // last row. About one time in three all nine values are replaced.
        double h[9] = {0.04, 0.001, -3, -0.002, 0.041, -2, 1e-5, 2e-5, 1};
        if (in_.chance(3))
          for (double& v : h) v = in_.chance(2) ? in_.real() : in_.byte() % 5;
        std::array<double, 17> x, y;
        for (size_t i = 0; i < x.size(); ++i) {
          x[i] = coordinate();
          y[i] = coordinate();
        }
        const std::array<double, 17> x0 = x, y0 = y;
        const int32_t n = std::min(in_.chance(6) ? in_.integer() : in_.byte() % 18, 17);
        const int32_t inverse = in_.chance(6) ? in_.integer() : in_.byte() % 2;
        ++callsMade;
        const int32_t status =
            pixelsToWorld(maybeNull(h), k, d, inverse, n, maybeNull(x.data()), maybeNull(y.data()));
        if (!knownStatus(status)) fail("pixelsToWorld", "a status outside the table", status);
        // Compared as bytes, so that a NaN among the points is not taken for a change.
        if (status != 0 && (std::memcmp(x.data(), x0.data(), sizeof x) != 0 ||
                            std::memcmp(y.data(), y0.data(), sizeof y) != 0))
          fail("pixelsToWorld", "points changed on a failure", status);
        return;
      }
      default: {
        // Room for 8 items with 16 bytes of text each; n and slotBytes below are limited to these,
        // so the texts' array covers whatever the call may read.
        constexpr int kItems = 8, kSlot = 16;
        std::array<double, kItems * OCUVEX_OVERLAY_ITEM_VALUES> items;
        for (int i = 0; i < kItems; ++i) {
          double* v = items.data() + i * OCUVEX_OVERLAY_ITEM_VALUES;
          v[0] = in_.chance(8) ? in_.real() : in_.byte() % 8;
          for (int g = 1; g <= 6; ++g)
            v[g] = in_.chance(3) ? coordinate() : 0.25 * (in_.byte() % 12);
          for (int c = 7; c <= 9; ++c) v[c] = in_.chance(4) ? in_.real() : 255;
          v[10] = in_.chance(6) ? in_.real() : static_cast<double>(in_.byte() % 5) - 1;
          v[11] = in_.real();
        }
        std::array<char, kItems * kSlot> texts;
        // About a third of the characters are 0, so texts of different lengths occur, and some
        // slots are filled to the end without a NUL.
        for (char& c : texts) c = in_.chance(3) ? 0 : static_cast<char>(in_.byte());
        const int32_t slotBytes =
            in_.chance(6) ? in_.integer() % (kSlot + 1) : 1 + in_.byte() % kSlot;
        const int32_t n =
            std::min(in_.chance(6) ? in_.integer() : in_.byte() % (kItems + 1), kItems);
        call("drawOverlay", [&] {
          return drawOverlay(r.h, r.w, r.ht, r.t, n, maybeNull(items.data()), slotBytes,
                             maybeNull(texts.data()));
        });
        return;
      }
    }
  }

  void codesCall(int a) {
    Slot& A = images_[a];
    Ref r = ref(a);
    if (in_.chance(2)) {
      // The values are bits that can be combined, as in 4 | 64. The limit on the picture below
      // applies when bit 2 is set or when the value is 0.
      static const int32_t formats[] = {0, 1, 2, 4 | 64, 2048 | 512, 4096, -1, 1 << 30};
      const int32_t wanted = in_.chance(4) ? in_.integer() : in_.pick(formats);
      const int32_t cap = capacity();
      // Arrays of the documented sizes: any slot size only when no slot is written.
      const int32_t slotBytes = cap > 0 ? static_cast<int32_t>(in_.byte() % 48) - 2 : in_.integer();
      // libdmtx's search takes its time on larger pictures: only small ones, as for inpaint.
      if ((wanted == 0 || (wanted & 2)) && imageBytes(A.width, A.height, 0) > 4096) return;
      Arrays out(cap, 1, 1);
      // Eight values for each code, the x and y of four corners, so the array is stretched and the
      // new part filled with the same mark.
      for (auto& array : out.real) array.resize(8 * (out.places + 4), Arrays::kMark);
      // The size used for the memory, at least 1. slotBytes itself is passed on unchanged, so
      // values of 0 and below still reach the export.
      const size_t slot = cap > 0 ? static_cast<size_t>(std::max(slotBytes, 1)) : 1;
      std::vector<char> texts(slot * (out.places + 4), 'Z');
      char* t = maybeNull(texts.data());
      int32_t* kinds = maybeNull(out.whole[0].data());
      double* corners = maybeNull(out.real[0].data());
      int32_t* count = maybeNull(&out.count);
      call("readCodes", [&] {
        const int32_t status =
            readCodes(r.h, r.w, r.ht, r.t, wanted, cap, slotBytes, t, kinds, corners, count);
        const size_t written = status == 0 ? std::min(out.places, size_t(out.count)) : 0;
        for (size_t i = written; i < out.places + 4; ++i)
          for (int k = 0; k < 8; ++k)
            if (!(out.real[0][8 * i + k] == Arrays::kMark))
              fail("readCodes", "a corner written beyond its place", status);
        // Each text written must end inside its own slot, even when it had to be cut; otherwise a
        // host would read on into the next one.
        for (size_t i = 0; i < written; ++i)
          if (std::memchr(texts.data() + i * slot, 0, slot) == nullptr)
            fail("readCodes", "a text slot without its NUL", status);
        for (size_t i = written * slot; i < texts.size(); ++i)
          if (texts[i] != 'Z') fail("readCodes", "a text written beyond its slot", status);
        if (status != 0 && out.count != -5) fail("readCodes", "count written on a failure", status);
        for (size_t i = written; i < out.whole[0].size(); ++i)
          if (out.whole[0][i] != Arrays::kIntMark)
            fail("readCodes", "a kind written beyond its place", status);
        return status;
      });
      return;
    }
    static const int32_t formats[] = {1, 2, 4, 64, 8, 0, 3};
    static const char* const texts[] = {"",
                                        "Ocuvex",
                                        "400638133393",
                                        "4006381333931",
                                        "4006381333932",
                                        "\xc3\xa9t\xc3\xa9 \xff\x01",
                                        "Gr\xc3\xbc\xc3\x9f"
                                        "e",
                                        "0123456789012345678901234567890123456789",
                                        "\t~\x7f"};
    const int32_t format = in_.chance(4) ? in_.integer() : in_.pick(formats);
    const char* text = maybeNull(in_.pick(texts));
    // The usual modules, 0 to 5, stay affordable with the usual margins: module 5 and margin 4
    // give at most (508 * 5) x (68 * 5) = 2540 x 340 = 863600 pixels.
    const int32_t module = in_.chance(4) ? in_.integer() : in_.byte() % 6;
    const int32_t quiet = in_.chance(4) ? in_.integer() : static_cast<int32_t>(in_.byte() % 8) - 1;
    // The largest code of these texts is a Code 128 of some 500 modules by 60.
    if (module >= 1 && module <= 64 && quiet >= 0 && quiet <= 64 &&
        int64_t{(500 + 2 * quiet) * module} * ((60 + 2 * quiet) * module) > kAffordableBytes)
      return;
    call("makeCode", [&] { return makeCode(r.h, r.w, r.ht, r.t, format, text, module, quiet); });
  }

  void textCall(int a) {
    Slot& A = images_[a];
    Ref r = ref(a);
    // Tesseract's layout analysis and recogniser take their time on larger pictures: only small
    // ones, as for inpaint.
    if (imageBytes(A.width, A.height, 0) > 16384) return;
    static const char* const languages[] = {"", "eng", "xyz", "e/ng", "C:eng", "eng+xyz"};
    static const char* const allowed[] = {"", "0123456789", "ABC-", "\xc3\xa9\xff", " "};
    static const int32_t layouts[] = {6, 7, 8, 11, 0, 3, 12, -1};
    const char* language = maybeNull(in_.pick(languages));
    const char* characters = maybeNull(in_.pick(allowed));
    const int32_t layout = in_.chance(4) ? in_.integer() : in_.pick(layouts);
    const int32_t cap = capacity();
    const int32_t slotBytes = cap > 0 ? static_cast<int32_t>(in_.byte() % 24) - 2 : in_.integer();
    // Two arrays: the first is stretched below to four values for each box, the second keeps one
    // confidence for each place.
    Arrays out(cap, 2, 0);
    out.real[0].resize(4 * (out.places + 4), Arrays::kMark);
    const size_t slot = cap > 0 ? static_cast<size_t>(std::max(slotBytes, 1)) : 1;
    std::vector<char> texts(slot * (out.places + 4), 'Z');
    char* t = maybeNull(texts.data());
    double* boxes = maybeNull(out.real[0].data());
    double* confidences = maybeNull(out.real[1].data());
    int32_t* count = maybeNull(&out.count);
    call("readText", [&] {
      const int32_t status = readText(r.h, r.w, r.ht, r.t, language, characters, layout, cap,
                                      slotBytes, t, boxes, confidences, count);
      const size_t written = status == 0 ? std::min(out.places, size_t(out.count)) : 0;
      for (size_t i = 4 * written; i < out.real[0].size(); ++i)
        if (!(out.real[0][i] == Arrays::kMark))
          fail("readText", "a box written beyond its place", status);
      for (size_t i = written; i < out.real[1].size(); ++i)
        if (!(out.real[1][i] == Arrays::kMark))
          fail("readText", "a confidence written beyond its place", status);
      // As for the codes, a text that was written must have its NUL within its slot, and the bytes
      // after the last slot used must still be 'Z'.
      for (size_t i = 0; i < written; ++i)
        if (std::memchr(texts.data() + i * slot, 0, slot) == nullptr)
          fail("readText", "a text slot without its NUL", status);
      for (size_t i = written * slot; i < texts.size(); ++i)
        if (texts[i] != 'Z') fail("readText", "a text written beyond its slot", status);
      if (status != 0 && out.count != -5) fail("readText", "count written on a failure", status);
      return status;
    });
  }

  // A failed open leaves no object: the handle is 0 afterwards (unless refused before).
  template <size_t N>
  void releasedOnFailure(int32_t status, const int64_t* handle, std::array<int64_t, N>& expected) {
    // A null pointer, or a refusal with 2 or 20, comes before the export touches the variable, so
    // the old handle is still expected there.
    if (!handle || status == 2 || status == 20) return;
    // Finds which of the two pools the pointer belongs to, so that the subtraction below gives its
    // index: &streams_[1] gives 1. The test names two stream slots, so it has to grow with
    // kStreams.
    const int64_t* base =
        handle == &streams_[0] || handle == &streams_[1] ? streams_.data() : writers_.data();
    expected[handle - base] = 0;
  }

  size_t outputBytes(const Slot& s) const {
    const int64_t bytes = imageBytes(s.width, s.height, s.type);
    // Between 0 and the largest affordable size, with 16 bytes to spare, so a negative or huge
    // description still gives a small array with valid memory.
    return static_cast<size_t>(std::clamp<int64_t>(bytes, 0, kAffordableBytes)) + 16;
  }

  void setValuesCall(int a) {
    Slot& A = images_[a];
    // Half of the time the slot gets a sound description, 1 to 9 pixels a side and mostly a common
    // type. This is the main way real images enter the pool; otherwise the altered values are
    // tried as they are.
    if (in_.chance(2)) {
      A.width = 1 + in_.byte() % 9;
      A.height = 1 + in_.byte() % 9;
      A.type = in_.chance(4) ? in_.pick(kTypes) : kTypes[in_.byte() % 5];
    }
    const int64_t bytes = imageBytes(A.width, A.height, A.type);
    // Oversized descriptions are dropped even when they would be refused, because the host owes
    // the export an array of the size it describes.
    if (bytes > kAffordableBytes) return;
    // At least one byte, so that data() is a usable pointer when the size is 0 or negative.
    std::vector<uint8_t> values(static_cast<size_t>(std::max<int64_t>(bytes, 1)));
    const uint8_t seed = in_.byte();
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(seed * 31 + i * 7);
    // Floating-point images get small finite values most of the time.
    if ((A.type == 5 || A.type == 6) && !in_.chance(4)) {
      if (A.type == 5)
        for (size_t i = 0; i + 4 <= values.size(); i += 4) {
          // Values from -20 to 279, beyond both ends of the 8-bit range: seed 10 gives -10 for the
          // first pixel. The copy goes through memcpy because the array is one of bytes.
          const float f = static_cast<float>((seed + i) % 300) - 20.0f;
          std::memcpy(&values[i], &f, 4);
        }
      else
        for (size_t i = 0; i + 8 <= values.size(); i += 8) {
          const double d = static_cast<double>((seed + i) % 300) - 20.0;
          std::memcpy(&values[i], &d, 8);
        }
    }
    Ref r = ref(a);
    const void* v = maybeNull(values.data());
    call("setValues", [&] { return setValues(r.h, r.w, r.ht, r.t, v); });
  }

  void extractLineCall(int a) {
    Ref r = ref(a);
    int32_t line[4];
    line[0] = in_.integer();
    line[1] = in_.integer();
    // The other end lies near the first, so the profile array the caller owes stays small.
    line[2] = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{line[0]} + static_cast<int8_t>(in_.byte()), kMinInt, kMaxInt));
    line[3] = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{line[1]} + static_cast<int8_t>(in_.byte()), kMinInt, kMaxInt));
    // Two reads in three give 4 or 8, the two connectivities of OpenCV's lines.
    const int32_t connectivity = in_.chance(3) ? in_.integer() : (in_.chance(2) ? 4 : 8);
    const int64_t dx = std::abs(int64_t{line[2]} - line[0]),
                  dy = std::abs(int64_t{line[3]} - line[1]);
    // A 4-connected line takes one step for each column and each row, an 8-connected one covers
    // both at once: dx 3 and dy 2 give 6 positions against 4.
    const int64_t positions = connectivity == 4 ? dx + dy + 1 : std::max(dx, dy) + 1;
    // Three values for each position, enough for a colour image. The ends are at most 128 apart
    // each way, so the array has at most 257 * 3 = 771 values.
    std::vector<double> profile(static_cast<size_t>(positions * 3), -7.0);
    int32_t count = -5;
    call("extractLine", [&] {
      return extractLine(r.h, r.w, r.ht, r.t, maybeNull(line), connectivity,
                         maybeNull(profile.data()), maybeNull(&count));
    });
  }

  // The contour table has two lines per contour and three columns more than the longest one has
  // points, so noise asks for far more than the harness affords (65536 x 13 pixels of it: 48,206
  // contours, a 326 MB table). Its size is taken from OpenCV's own search on the same pixels, on
  // images of up to 65536 pixels: the search on a megapixel of noise alone takes half a second
  // with the sanitizers (0.1 s in a release build).
  bool affordableTable(const Slot& s) const {
    const auto live = liveBuffers_.find(s.handle);
    // Each of these leads to a refusal before any search, so nothing needs estimating. The
    // comparison with the recorded size also keeps the view below within the buffer.
    if (live == liveBuffers_.end() || s.type != 0 || s.width <= 0 || s.height <= 0 ||
        imageBytes(s.width, s.height, 0) > static_cast<int64_t>(live->second))
      return true;  // refused before any search
    if (imageBytes(s.width, s.height, 0) > 65536) return false;
    // A view on the library's own pixels, without a copy, valid here because the handle is on
    // record as live and the size was just checked.
    const cv::Mat view(s.height, s.width, CV_8UC1,
                       reinterpret_cast<void*>(static_cast<intptr_t>(s.handle)));
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> links;
    cv::findContours(view, contours, links, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    size_t longest = 0;
    for (const auto& contour : contours) longest = std::max(longest, contour.size());
    // Three contours of which the longest has 5 points make a table of 8 columns and 6 lines, 96
    // bytes at the 2 bytes of type 2.
    return affordable(3 + static_cast<int64_t>(longest), 2 * static_cast<int64_t>(contours.size()),
                      2);
  }

  void maskFromContourCall(int a) {
    Slot& A = images_[a];
    if (in_.chance(2)) {
      A.width = in_.pick(kSizes);
      A.height = in_.pick(kSizes);
    }
    if (!affordable(A.width, A.height, 0)) return;
    Ref r = ref(a);
    // Room for 16 points and two more; the count is cut to 16 where it is passed.
    int32_t points[2 * 16 + 4];
    // The rarer form gives -3 to 3, the counts around the fewest points a contour can have; the
    // other gives 1 to 16.
    const int32_t count = in_.chance(8) ? in_.integer() % 4 : 1 + in_.byte() % 16;
    // Points anywhere in the 32-bit range, now and then; mostly on or near the small masks.
    for (int32_t& p : points) p = in_.chance(4) ? in_.integer() : in_.byte() % 20;
    double area = 0, length = 0;
    call(
        "maskFromContour",
        [&] {
          return maskFromContour(r.h, r.w, r.ht, r.t, maybeNull(points), std::min(count, 16),
                                 maybeNull(&area), maybeNull(&length));
        },
        [&](int32_t status, Snapshot&, Exceptions& ex) { ex.succeeds = status == 10; });
  }

  void cleanUp() {
    // Every buffer the library still holds for this host is freed; every handle it freed is
    // refused with 20 and left as it is.
    for (const auto& [handle, bytes] : liveBuffers_) {
      // A copy, because freeMemory sets the variable to 0 and the map's key is constant. It also
      // frees buffers that no slot names any more.
      ImageHandle h = handle;
      if (freeMemory(&h) != 0 || h != 0) fail("freeMemory", "a live buffer was not freed", 0);
    }
    for (int64_t handle : staleBuffers_) {
      ImageHandle h = handle;
      // A freed address that was handed out again is on record as live too and has just been freed
      // by the loop above, so it is not tried a second time.
      if (liveBuffers_.count(handle)) continue;
      if (freeMemory(&h) != 20 || h != handle) fail("freeMemory", "a freed handle was accepted", 0);
    }
    // Goes by the set of live objects and not by streams_, whose values may have been altered.
    // Each close must succeed, which also shows that the harness's record agrees with the
    // library's.
    for (int64_t handle : liveStreams_) {
      StreamHandle s = handle;
      if (closeStream(&s) != 0) fail("closeStream", "a live stream was not closed", 0);
    }
    for (int64_t handle : liveWriters_) {
      WriterHandle w = handle;
      if (closeVideoWriter(&w) != 0) fail("closeVideoWriter", "a live writer was not closed", 0);
    }
  }

  Input& in_;
  std::array<Slot, kImages> images_{};
  std::array<StreamHandle, kStreams> streams_{};
  std::array<WriterHandle, kWriters> writers_{};
  // Handle 0 and type 0 for an absent mask; the size pointers passed with it are those of the
  // image.
  Slot zeroMask_{};
  // The live buffers and the size in bytes each had when it was handed over. take() reads memory
  // by this map alone.
  std::map<ImageHandle, size_t> liveBuffers_;
  std::set<int64_t> liveStreams_, liveWriters_;
  // Handles the library has released, kept so that later calls can present them again.
  std::vector<int64_t> staleBuffers_, staleStreams_, staleWriters_;
};

}  // namespace

// What the target leaves when its process ends: the count of calls, and its folder removed. Also
// called by the replay before it ends a run past its time limit.
void fuzzTargetCleanUp() {
  std::fprintf(stderr, "calls made: %llu\n", static_cast<unsigned long long>(callsMade));
  // Only the folder this process made itself, never anything around it.
  const std::string& folder = files().folder;
  // With an error code remove_all reports failures through it instead of throwing, which would end
  // the process here, in an exit handler.
  std::error_code ignored;
  if (folder.rfind("/tmp/ocuvex-fuzz-", 0) == 0 && folder.size() == 23)
    std::filesystem::remove_all(folder, ignored);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Sets the environment and makes the files before the library is called for the first time.
  files();
  // The thread's text engine is made once, here, rather than inside the first input's time.
  ImageHandle handle = 0;
  int32_t width = 64, height = 32, count = 0;
  PixelType type = 0;
  std::vector<unsigned char> paper(64 * 32, 230);
  // A small even sheet of light grey with nothing to read. The call after it asks for no places,
  // so the text, box and confidence arrays may be null, and only the count is received.
  setValues(&handle, &width, &height, &type, paper.data());
  readText(&handle, &width, &height, &type, nullptr, nullptr, 6, 0, 1, nullptr, nullptr, nullptr,
           &count);
  freeMemory(&handle);
  // Registered after files() has built the folder that the handler removes.
  std::atexit(fuzzTargetCleanUp);
  return 0;
}

// Each input gets a new Host with empty slots, so no handle passes from one input to the next. The
// files in the folder and whatever the library keeps between calls do remain.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  files();
  Input in(data, size);
  Host host(in);
  host.run();
  return 0;
}
