// DNS answers to the mail-exchanger and address look-ups.
#include "FuzzInput.h"
#include "delivery/MailExchanger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string exchange;
    ParseFirstMailExchanger(data, size, &exchange);
    uint32_t address = 0;
    ParseFirstAddress(data, size, &address);
    return 0;
}
