// libFuzzer entry for the safetensors reader: any bytes either fail with a message or yield tensors
// whose every byte lies inside the input.

#include "OrvaneLM/SafeTensors.hpp"
#include "OrvaneLM/WeightMatrix.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Parses the input as a safetensors file and aborts, which libFuzzer reports as a crash, when a
// refusal carries no message, a tensor's bytes leave the input, or its size disagrees with its
// element count. It also reads the first and last byte and the last float, so that a sanitizer can
// catch a bad view.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    auto parsed = orvane::lm::SafeTensors::parse(bytes);
    if (!parsed) {
        if (parsed.error().empty()) std::abort();
        return 0;
    }
    unsigned sum = 0;
    for (const auto& [name, view] : parsed->tensors()) {
        if (view.data.data() < bytes.data() || view.data.data() + view.data.size() > bytes.data() + bytes.size()) std::abort();
        if (static_cast<std::size_t>(view.elementCount()) * orvane::lm::dtypeSize(view.dtype) != view.data.size()) std::abort();
        if (!view.data.empty()) sum += static_cast<unsigned>(view.data.front()) + static_cast<unsigned>(view.data.back());
        auto type = view.dtype;
        if ((type == orvane::lm::DType::f16 || type == orvane::lm::DType::bf16 || type == orvane::lm::DType::f32) && view.elementCount() > 0)
            sum += static_cast<unsigned>(orvane::lm::toFloat(view.data.data(), type, static_cast<std::size_t>(view.elementCount() - 1)) != 0);
    }
    // The mask makes the result 0 whatever was read, the value the replay test expects.
    return static_cast<int>(sum & 0);
}
