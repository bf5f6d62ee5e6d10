#pragma once
// Driver library of the PCI-RX74-30(A) card family. Both builds (hardware and simulated) export
// these 33 names with C linkage under the same soname; the program links the six port and card
// functions and binds all 33 by name at run time.

#include <cstdint>

#if defined(__GNUC__)
#define KORDRV_API __attribute__((visibility("default")))
#else
#define KORDRV_API
#endif

extern "C" {

// Answered by InPortB/InPort when the kernel side of the driver cannot be reached.
#define KORDRV_NO_DRIVER 0xAA55u

KORDRV_API int32_t GetNumCards(void);
KORDRV_API uint32_t QueryCardInfo(int32_t cardIndex, uint32_t* deviceId, uint32_t* base,
                                  uint32_t* nameSize, uint8_t* name);
KORDRV_API uint32_t QueryBARBase(int32_t cardIndex, int32_t barIndex, uint32_t* barBase);
KORDRV_API uint32_t WaitForIRQ(int32_t cardIndex);
KORDRV_API uint32_t COSWaitForIRQ(int32_t cardIndex, uint32_t portCount, void* buffer);
KORDRV_API uint32_t WDGHandleIRQ(int32_t cardIndex, uint32_t action);
KORDRV_API uint32_t AbortRequest(int32_t cardIndex);
KORDRV_API uint32_t CloseCard(int32_t cardIndex);
KORDRV_API double WDGInit(int32_t cardIndex);
KORDRV_API double WDGSetTimeout(int32_t cardIndex, double milliseconds, double mhzClockRate);
KORDRV_API double WDGSetResetDuration(int32_t cardIndex, double milliseconds, double mhzClockRate);
KORDRV_API uint32_t WDGPet(int32_t cardIndex);
KORDRV_API double WDGReadTemp(int32_t cardIndex);
KORDRV_API uint32_t WDGReadStatus(int32_t cardIndex);
KORDRV_API uint32_t WDGStart(int32_t cardIndex);
KORDRV_API uint32_t WDGStop(int32_t cardIndex);
KORDRV_API uint32_t EmergencyReboot(void);
KORDRV_API uint16_t InPortB(uint32_t port);
KORDRV_API uint16_t OutPortB(uint32_t port, uint32_t value);
KORDRV_API uint16_t InPort(uint32_t port);
KORDRV_API uint16_t OutPort(uint32_t port, uint32_t value);
KORDRV_API uint32_t InPortL(uint32_t port);
KORDRV_API uint32_t OutPortL(uint32_t port, uint32_t value);
KORDRV_API uint32_t InPortDWord(uint32_t port);
KORDRV_API uint32_t OutPortDWord(uint32_t port, uint32_t value);
KORDRV_API uint16_t RelInPortB(int32_t cardIndex, uint32_t offset);
KORDRV_API uint16_t RelOutPortB(int32_t cardIndex, uint32_t offset, uint32_t value);
KORDRV_API uint16_t RelInPort(int32_t cardIndex, uint32_t offset);
KORDRV_API uint16_t RelOutPort(int32_t cardIndex, uint32_t offset, uint32_t value);
KORDRV_API uint32_t RelInPortL(int32_t cardIndex, uint32_t offset);
KORDRV_API uint32_t RelOutPortL(int32_t cardIndex, uint32_t offset, uint32_t value);
KORDRV_API uint32_t RelInPortDWord(int32_t cardIndex, uint32_t offset);
KORDRV_API uint32_t RelOutPortDWord(int32_t cardIndex, uint32_t offset, uint32_t value);

// Beyond the 33, in both builds: where card `cardIndex` sits, as text: its PCI address
// ("0000:03:00.0") on the hardware build, its position on the bench counted from 1 ("2") on the
// simulated one. Copies at most `size` - 1 bytes and a terminating zero into `buffer` (which may
// be null when `size` is 0) and returns the length of the whole text; 0 for no such card.
KORDRV_API uint32_t KordrvCardAddress(int32_t cardIndex, char* buffer, uint32_t size);
}
