// Throughput of the multicast DNS decoder over a corpus of real-shaped
// answers (packets/s and bytes/s as google-benchmark counters). Prints
// numbers only; nothing is asserted about time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "device/multicast/dns_message.h"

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
  if (with_v6) m.additionals.push_back({host, kTypeAaaa, kClassIn | kClassTopBit, 120, Ipv6{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x12, 0x34}});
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
              {{"id", "5f2c9a6b1d3e4f708192a3b4c5d6e7f8"}, {"cd", "0A1B2C3D4E5F60718293A4B5C6D7E8F9"}, {"rm", ""},
               {"ve", "05"}, {"md", "SHIELD Android TV"}, {"ic", "/setup/icon.png"}, {"fn", "Room 204 TV"},
               {"ca", "463365"}, {"st", "0"}, {"bs", "FA8FCA7E0B12"}, {"nf", "1"}, {"rs", ""}},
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

void BM_ParseCorpus(benchmark::State& state) {
  const auto packets = corpus();
  std::size_t bytes = 0;
  for (const auto& p : packets) bytes += p.size();
  std::size_t parsed = 0;
  for (auto _ : state) {
    for (const auto& p : packets) {
      auto m = parse_dns_message(p);
      parsed += m ? 1 : 0;
      benchmark::DoNotOptimize(m);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * packets.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["packets_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * packets.size()), benchmark::Counter::kIsRate);
  state.counters["valid_share"] =
      static_cast<double>(parsed) / static_cast<double>(state.iterations() * packets.size());
}
BENCHMARK(BM_ParseCorpus);

void BM_EncodeQuery(benchmark::State& state) {
  auto type = name("_adb-tls-connect._tcp.local.");
  for (auto _ : state) benchmark::DoNotOptimize(encode_query({{type, kTypePtr}}));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeQuery);

}  // namespace

BENCHMARK_MAIN();
