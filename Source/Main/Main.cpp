// Reset to prompt: clocks and caches for 80 MHz, the interrupt controller,
// the USB device and its 20 us service tick, screen, keyboard, the 1 ms
// tick and the pins; one second of settling with input discarded; then the
// banner, or the report of the exception that caused the reset.
#include <cstdio>
#include "Hal.h"
#include "Chip.h"
#include "Console.h"
#include "Ondravel.h"
#include "OVBasic/External.h"
#include "OVBasic/Misc.h"
#include "UsbCdc.h"

// Kept out of the start-up's clearing, so the report survives the reset.
unsigned int _excep_code, _excep_addr;

static void SetPerformance(void) {
  bool dmaWasSuspended = DMACON & DMACON_SUSPEND;
  DMACONSET = DMACON_SUSPEND;
  SYSKEY = 0;
  SYSKEY = SYSKEY_UNLOCK1;
  SYSKEY = SYSKEY_UNLOCK2;
  OSCCONCLR = OSCCON_PBDIV_MASK;   // peripheral bus at the system clock
  SYSKEY = 0;
  if (!dmaWasSuspended) DMACONCLR = DMACON_SUSPEND;
  CHECON = (CHECON & ~CHECON_PFMWS_MASK) | 2u;   // two flash wait states
  BMXCONCLR = BMXCON_BMXWSDRM;                    // no data RAM wait state
  CHECONSET = CHECON_PREFEN_MASK;                 // prefetch for all regions
  CP0Write(CP0_CONFIG, (CP0Read(CP0_CONFIG) & ~CONFIG_K0_MASK) | CONFIG_K0_CACHEABLE);
}

// Discards input until PauseTimer reaches ms. There is no prompt loop to
// jump to yet, so an abort request is left standing for it.
static void Settle(unsigned int ms) {
  ConsoleSettling = 1;
  while (PauseTimer < ms) {
    OVInkey();
    BoardIdle();
  }
  ConsoleSettling = 0;
}

// The console state is cleared before its interrupt is enabled.
void StartUsbConsole(void) {
  ConsoleReset();
  USBDeviceInit();
  PR1 = 799;
  T1CON = 0x8010;
  IPC1CLR = 0x1Fu << IPC_SUBPRIORITY_POS(VEC_T1);
  IPC1SET = 4u << IPC_PRIORITY_POS(VEC_T1);
  IFS0CLR = 1u << IRQ_T1;
  IEC0SET = 1u << IRQ_T1;
}

void firmware_main(void) {
  AD1PCFG = 0xFFFF;
  DDPCONCLR = DDPCON_JTAGEN;

  SetPerformance();

  INTCONSET = INTCON_MVEC;
  EnableInterrupts();

  StartUsbConsole();

  OVcls();
  initVideo();
  initKeyboard();
  initTimers();
  initExtIO();

  TRISDCLR = 1u << 1;   // RD1, the sound output
  LATECLR = 1u << 1;    // RE1, the card activity LED, off
  TRISECLR = 1u << 1;
  SoundPlay = 0;

  Settle(500);
  ExtSet(0, 1);
  Settle(1000);

  PrintSignonToUSB = 1;
  if (RCON & RCON_SWR) {
    char report[160];
    snprintf(report, sizeof report,
             "\rException code %d at 0x%X\r\nAn internal error was trapped (sorry).\r\n"
             "Are you using the PEEK or POKE commands?\r\n\n",
             (int)_excep_code, _excep_addr);
    OVPrintString(report);
    Autorun = 0;
  } else {
    OVPrintString(SignOn);
    OVPrintString("\r\n");
    Autorun = 1;
  }
  OVBasicStart();
}

void T1Interrupt(void) {
  PR1 = 199;
  USBConsoleService();
  IFS0CLR = 1u << IRQ_T1;
}

void _general_exception_handler(void) {
  LATECLR = 1u << 0;   // RE0: release the card's chip select
  _excep_code = (CP0Read(CP0_CAUSE) & CAUSE_EXCCODE_MASK) >> CAUSE_EXCCODE_POS;
  _excep_addr = CP0Read(CP0_EPC);
  SoftReset();
}
