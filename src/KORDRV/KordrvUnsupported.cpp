// The 27 entries that neither build implements: they exist so that the run-time binder finds
// every name, and each answers its failure value.
#include "KORDRV.h"

extern "C" {

// Each stub ignores its arguments and writes through none of its pointers, so QueryBARBase leaves
// *barBase unset and a caller must not read it after this call.
uint32_t QueryBARBase(int32_t, int32_t, uint32_t*) {
    return 0;
}
uint32_t WaitForIRQ(int32_t) {
    return 0;
}
uint32_t COSWaitForIRQ(int32_t, uint32_t, void*) {
    return 0;
}
uint32_t WDGHandleIRQ(int32_t, uint32_t) {
    return 0;
}
uint32_t AbortRequest(int32_t) {
    return 0;
}
uint32_t CloseCard(int32_t) {
    return 0;
}
// The watchdog entries declared to return double answer 0.0; every other stub here answers 0.
double WDGInit(int32_t) {
    return 0.0;
}
double WDGSetTimeout(int32_t, double, double) {
    return 0.0;
}
double WDGSetResetDuration(int32_t, double, double) {
    return 0.0;
}
uint32_t WDGPet(int32_t) {
    return 0;
}
double WDGReadTemp(int32_t) {
    return 0.0;
}
uint32_t WDGReadStatus(int32_t) {
    return 0;
}
uint32_t WDGStart(int32_t) {
    return 0;
}
uint32_t WDGStop(int32_t) {
    return 0;
}
#ifndef KORDRV_OMIT_EMERGENCY_REBOOT
// Defining KORDRV_OMIT_EMERGENCY_REBOOT drops this definition from the build.
uint32_t EmergencyReboot(void) {
    return 0;
}
#endif
// The 32-bit port entries touch no port and answer 0, not KORDRV_NO_DRIVER, which only InPortB and
// InPort are documented to answer.
uint32_t InPortL(uint32_t) {
    return 0;
}
uint32_t OutPortL(uint32_t, uint32_t) {
    return 0;
}
uint32_t InPortDWord(uint32_t) {
    return 0;
}
uint32_t OutPortDWord(uint32_t, uint32_t) {
    return 0;
}
// The card-relative entries discard the card index, the offset and any value to write.
uint16_t RelInPortB(int32_t, uint32_t) {
    return 0;
}
uint16_t RelOutPortB(int32_t, uint32_t, uint32_t) {
    return 0;
}
uint16_t RelInPort(int32_t, uint32_t) {
    return 0;
}
uint16_t RelOutPort(int32_t, uint32_t, uint32_t) {
    return 0;
}
uint32_t RelInPortL(int32_t, uint32_t) {
    return 0;
}
uint32_t RelOutPortL(int32_t, uint32_t, uint32_t) {
    return 0;
}
uint32_t RelInPortDWord(int32_t, uint32_t) {
    return 0;
}
uint32_t RelOutPortDWord(int32_t, uint32_t, uint32_t) {
    return 0;
}
}
