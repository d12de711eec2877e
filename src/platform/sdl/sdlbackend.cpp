#include "platform/sdl/sdlbackend.h"

namespace platform {

SdlBackend::SdlBackend(std::string title, int scale)
    : title_(std::move(title)), requested_scale_(scale) {}
SdlBackend::~SdlBackend() = default;
bool SdlBackend::open_screen() {
    error_ = "not built yet";
    return false;
}
void SdlBackend::close_screen() {}
std::uint64_t SdlBackend::now_us() {
    return 0;
}
bool SdlBackend::pump() {
    return false;
}
void SdlBackend::present() {}
void SdlBackend::idle_wait(std::uint64_t) {}
void SdlBackend::sleep_until(std::uint64_t) {}
bool SdlBackend::capture(std::vector<std::uint32_t>&) {
    return false;
}
unsigned long SdlBackend::native_window_id() const {
    return 0;
}
void SdlBackend::render() {}
bool SdlBackend::handle_key_down(const void*) {
    return false;
}
void SdlBackend::flush_pending_key() {}

} // namespace platform
