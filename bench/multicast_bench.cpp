// Throughput of the multicast DNS decoder over a corpus of real-shaped
// answers, next to the decoder as it was before names moved into one inline
// buffer (legacy_dns_decoder.h), measured in alternating rounds of one run.
// Prints one table row; nothing is asserted about time.
//
//   multicast_bench [ROUNDS=9]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_row.h"
#include "device/multicast/dns_message.h"
#include "legacy_dns_decoder.h"

namespace {

using namespace tarsel::mdns;

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

DnsName name(std::string_view t) { return *DnsName::from_text(t); }

// One announcement the way responders send it: PTR, then SRV, TXT, A, AAAA.
void add_service(DnsMessage& m, const std::string& type, const std::string& instance, std::uint16_t port,
                 std::vector<TxtEntry> txt, Ipv4 v4, bool with_v6) {
  auto inst = name(instance + "." + type);
  auto host = name(instance.substr(0, 20) + ".local.");
  m.answers.push_back({name(type), kTypePtr, kClassIn, 4500, PtrData{inst}});
  m.additionals.push_back({inst, kTypeSrv, kClassIn | kClassTopBit, 120, SrvData{0, 0, port, host}});
  m.additionals.push_back({inst, kTypeTxt, kClassIn | kClassTopBit, 4500, TxtData{std::move(txt)}});
  m.additionals.push_back({host, kTypeA, kClassIn | kClassTopBit, 120, v4});
  if (with_v6)
    m.additionals.push_back(
        {host, kTypeAaaa, kClassIn | kClassTopBit, 120, Ipv6{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x12, 0x34}});
}

std::vector<std::vector<std::uint8_t>> corpus() {
  std::vector<std::vector<std::uint8_t>> c;
  // Captured from python3-zeroconf: an IPv4 and an IPv6-only adb service.
  c.push_back(from_hex(
      "000084000001000100000004105f6164622d746c732d636f6e6e656374045f746370056c6f63616c00000c0001c00c000c000100001194"
      "0017146164622d53494d5456303030312d416243644566c00cc0390021000100000078001d000000009119146164622d53494d54563030"
      "30312d416243644566c022c03900100001000011940000c062002f000100001194000ac0620000000400000008c0620001000100000078"
      "00040a4d0002"));
  c.push_back(from_hex(
      "000084000001000100000004105f6164622d746c732d636f6e6e656374045f746370056c6f63616c00000c0001c00c000c000100001194"
      "0014116164622d53494d5456303030322d58795ac00cc0390021000100000078001a000000009c41116164622d53494d5456303030322d"
      "58795ac022c05f001c0001000000780010fd000000000000000000000000000002c05f002f0001000011940007c05f0000000140c03900"
      "100001000011940000"));
  // A cast receiver with the usual dozen TXT properties.
  DnsMessage cast;
  cast.flags = kFlagResponse;
  add_service(cast, "_googlecast._tcp.local.", "Android-TV-5f2c9a6b1d3e4f708192a3b4c5d6e7f8", 8009,
              {{"id", "5f2c9a6b1d3e4f708192a3b4c5d6e7f8"},
               {"cd", "0A1B2C3D4E5F60718293A4B5C6D7E8F9"},
               {"rm", ""},
               {"ve", "05"},
               {"md", "SHIELD Android TV"},
               {"ic", "/setup/icon.png"},
               {"fn", "Room 204 TV"},
               {"ca", "463365"},
               {"st", "0"},
               {"bs", "FA8FCA7E0B12"},
               {"nf", "1"},
               {"rs", ""}},
              {192, 168, 10, 34}, true);
  c.push_back(encode_dns_message(cast));
  // A burst answer listing eight TVs of one type.
  DnsMessage many;
  many.flags = kFlagResponse;
  for (int i = 0; i < 8; ++i) {
    add_service(many, "_androidtvremote2._tcp.local.", "Room " + std::to_string(101 + i) + " TV", 6466,
                {{"bt", "AA:BB:CC:DD:EE:0" + std::to_string(i)}}, {192, 168, 10, static_cast<std::uint8_t>(40 + i)},
                i % 2 == 0);
  }
  c.push_back(encode_dns_message(many));
  // Malformed traffic is part of the load too: a truncated answer and a
  // pointer loop are refused.
  auto cut = c[2];
  cut.resize(cut.size() / 2);
  c.push_back(cut);
  c.push_back({0, 0, 0x84, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 'a', 0xC0, 12, 0, 12, 0, 1});
  return c;
}

// Packets decoded per second by `parse` over the corpus, for about 100 ms.
template <typename Parse>
double packets_per_second(const std::vector<std::vector<std::uint8_t>>& packets, Parse parse) {
  using Clock = std::chrono::steady_clock;
  std::size_t done = 0, valid = 0;
  const auto t0 = Clock::now();
  const auto until = t0 + std::chrono::milliseconds(100);
  while (Clock::now() < until) {
    for (int i = 0; i < 100; ++i) {
      for (const auto& p : packets) {
        valid += parse(p) ? 1 : 0;
        ++done;
      }
    }
  }
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  if (valid * 3 != done * 2) std::abort();  // four of the six packets are valid, in both decoders
  return static_cast<double>(done) / secs;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const auto packets = corpus();
  std::vector<double> ours, before;
  for (int r = 0; r < rounds; ++r) {
    ours.push_back(packets_per_second(packets, [](const auto& p) { return parse_dns_message(p).has_value(); }));
    before.push_back(packets_per_second(
        packets, [](const auto& p) { return tarsel::bench::legacy_mdns::parse_dns_message(p).has_value(); }));
  }
  const double a = median(ours), b = median(before);
  tarsel::bench::print_row("multicast DNS decoder, packets/s (baseline: the decoder before the inline names)",
                           tarsel::bench::figure(a / 1000, "k/s", 0), tarsel::bench::figure(b / 1000, "k/s", 0), a / b);
  return 0;
}
