// Peers for the network benchmarks: plain loopback sockets, a reader that
// takes whole packets off a stream, and the median of per-round ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace netbench {

// A listening socket on 127.0.0.1 and its port.
int Listen(uint16_t* port);
// A connected loopback client with TCP_NODELAY; -1 on failure.
int ConnectTo(uint16_t port);
int AcceptFrom(int listener);
bool ReadAll(int fd, uint8_t* p, size_t n);
bool WriteAll(int fd, const uint8_t* p, size_t n);

// Takes whole packets off a stream through one buffer, the way a lean client
// reads: as much as the socket has per call, framed in place.
class PacketReader {
 public:
  explicit PacketReader(int fd) : fd_(fd), buffer_(1 << 18) {}
  // A raw block: its length word and bytes (the greeting).
  bool ReadBlock(std::vector<uint8_t>* block);
  // The packets of one message, up to the one with the last-part flag;
  // message points at their bytes (valid until the next call) and sequence
  // is the message's. False at the end of the stream.
  bool ReadMessage(const uint8_t** message, size_t* length, int32_t* sequence);

 private:
  bool Fill();  // reads what the socket has into the buffer; false at the end
  int fd_;
  std::vector<uint8_t> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
};

// The median of a few values.
double Median(std::vector<double> values);

// Marks the run failed (a wrong reply, a lost notification) as well as the
// benchmark skipped, so the program's exit status tells.
void Fail(benchmark::State& state, const char* why);
// Runs the benchmarks; non-zero when one of them failed.
int RunBenchmarks(int argc, char** argv);

}  // namespace netbench
