// libFuzzer target for the DNS message decoder: any input either is refused
// or decodes; what decodes encodes again and decodes to the same message.
#include <cstdint>
#include <cstdlib>

#include "device/multicast/dns_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarsel::mdns;
  auto m = parse_dns_message(std::span(data, size));
  if (!m) return 0;
  auto wire = encode_dns_message(*m);
  if (wire.size() > kMaxPacketBytes) return 0;
  auto again = parse_dns_message(wire);
  if (!again || !(*again == *m)) std::abort();
  return 0;
}
