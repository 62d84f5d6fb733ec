// The PIC32MX795F512H as data: special function register addresses and reset
// values, the bits the firmware names, interrupt request numbers and vectors.
// Everything here is a fact of the data sheet; the models give it meaning.
// Firmware writes `T4CON = 0x8010;` or `IEC0CLR = 1 << 4;` exactly as on the
// chip: each name is a small handle that reads and writes through the
// register bus, and every register has its CLR, SET and INV forms.
#pragma once
#include <cstdint>

// X(name, address, reset value)
#define OV_SFR_LIST(X) \
  /* watchdog, timers */ \
  X(WDTCON,    0xBF800000u, 0x00000000u) \
  X(T1CON,     0xBF800600u, 0x00000000u) \
  X(TMR1,      0xBF800610u, 0x00000000u) \
  X(PR1,       0xBF800620u, 0x0000FFFFu) \
  X(T2CON,     0xBF800800u, 0x00000000u) \
  X(TMR2,      0xBF800810u, 0x00000000u) \
  X(PR2,       0xBF800820u, 0x0000FFFFu) \
  X(T3CON,     0xBF800A00u, 0x00000000u) \
  X(TMR3,      0xBF800A10u, 0x00000000u) \
  X(PR3,       0xBF800A20u, 0x0000FFFFu) \
  X(T4CON,     0xBF800C00u, 0x00000000u) \
  X(TMR4,      0xBF800C10u, 0x00000000u) \
  X(PR4,       0xBF800C20u, 0x0000FFFFu) \
  X(T5CON,     0xBF800E00u, 0x00000000u) \
  X(TMR5,      0xBF800E10u, 0x00000000u) \
  X(PR5,       0xBF800E20u, 0x0000FFFFu) \
  /* output compare */ \
  X(OC1CON,    0xBF803000u, 0x00000000u) \
  X(OC1R,      0xBF803010u, 0x00000000u) \
  X(OC1RS,     0xBF803020u, 0x00000000u) \
  X(OC2CON,    0xBF803200u, 0x00000000u) \
  X(OC2R,      0xBF803210u, 0x00000000u) \
  X(OC2RS,     0xBF803220u, 0x00000000u) \
  X(OC3CON,    0xBF803400u, 0x00000000u) \
  X(OC3R,      0xBF803410u, 0x00000000u) \
  X(OC3RS,     0xBF803420u, 0x00000000u) \
  /* I2C1 */ \
  X(I2C1CON,   0xBF805300u, 0x00001000u) \
  X(I2C1STAT,  0xBF805310u, 0x00000000u) \
  X(I2C1ADD,   0xBF805320u, 0x00000000u) \
  X(I2C1MSK,   0xBF805330u, 0x00000000u) \
  X(I2C1BRG,   0xBF805340u, 0x00000000u) \
  X(I2C1TRN,   0xBF805350u, 0x000000FFu) \
  X(I2C1RCV,   0xBF805360u, 0x00000000u) \
  /* SPI2 (video), SPI4 (card) */ \
  X(SPI2CON,   0xBF805A00u, 0x00000000u) \
  X(SPI2STAT,  0xBF805A10u, 0x00000008u) \
  X(SPI2BUF,   0xBF805A20u, 0x00000000u) \
  X(SPI2BRG,   0xBF805A30u, 0x00000000u) \
  X(SPI4CON,   0xBF805C00u, 0x00000000u) \
  X(SPI4STAT,  0xBF805C10u, 0x00000008u) \
  X(SPI4BUF,   0xBF805C20u, 0x00000000u) \
  X(SPI4BRG,   0xBF805C30u, 0x00000000u) \
  /* ADC1 */ \
  X(AD1CON1,   0xBF809000u, 0x00000000u) \
  X(AD1CON2,   0xBF809010u, 0x00000000u) \
  X(AD1CON3,   0xBF809020u, 0x00000000u) \
  X(AD1CHS,    0xBF809040u, 0x00000000u) \
  X(AD1CSSL,   0xBF809050u, 0x00000000u) \
  X(AD1PCFG,   0xBF809060u, 0x00000000u) \
  X(ADC1BUF0,  0xBF809070u, 0x00000000u) \
  /* oscillator, system, reset */ \
  X(OSCCON,    0xBF80F000u, 0x000D3320u) \
  X(OSCTUN,    0xBF80F010u, 0x00000000u) \
  X(DDPCON,    0xBF80F200u, 0x00000008u) \
  X(SYSKEY,    0xBF80F230u, 0x00000000u) \
  X(RCON,      0xBF80F600u, 0x00000003u) \
  X(RSWRST,    0xBF80F610u, 0x00000000u) \
  /* interrupt controller */ \
  X(INTCON,    0xBF881000u, 0x00000000u) \
  X(INTSTAT,   0xBF881010u, 0x00000000u) \
  X(IPTMR,     0xBF881020u, 0x00000000u) \
  X(IFS0,      0xBF881030u, 0x00000000u) \
  X(IFS1,      0xBF881040u, 0x00000000u) \
  X(IFS2,      0xBF881050u, 0x00000000u) \
  X(IEC0,      0xBF881060u, 0x00000000u) \
  X(IEC1,      0xBF881070u, 0x00000000u) \
  X(IEC2,      0xBF881080u, 0x00000000u) \
  X(IPC0,      0xBF881090u, 0x00000000u) \
  X(IPC1,      0xBF8810A0u, 0x00000000u) \
  X(IPC2,      0xBF8810B0u, 0x00000000u) \
  X(IPC3,      0xBF8810C0u, 0x00000000u) \
  X(IPC4,      0xBF8810D0u, 0x00000000u) \
  X(IPC5,      0xBF8810E0u, 0x00000000u) \
  X(IPC6,      0xBF8810F0u, 0x00000000u) \
  X(IPC7,      0xBF881100u, 0x00000000u) \
  X(IPC8,      0xBF881110u, 0x00000000u) \
  X(IPC9,      0xBF881120u, 0x00000000u) \
  X(IPC10,     0xBF881130u, 0x00000000u) \
  X(IPC11,     0xBF881140u, 0x00000000u) \
  X(IPC12,     0xBF881150u, 0x00000000u) \
  /* bus matrix, DMA, prefetch cache */ \
  X(BMXCON,    0xBF882000u, 0x001F0041u) \
  X(BMXDKPBA,  0xBF882010u, 0x00000000u) \
  X(BMXDUDBA,  0xBF882020u, 0x00000000u) \
  X(BMXDUPBA,  0xBF882030u, 0x00000000u) \
  X(BMXDRMSZ,  0xBF882040u, 0x00020000u) \
  X(BMXPUPBA,  0xBF882050u, 0x00000000u) \
  X(BMXPFMSZ,  0xBF882060u, 0x00080000u) \
  X(BMXBOOTSZ, 0xBF882070u, 0x00003000u) \
  X(DMACON,    0xBF883000u, 0x00000000u) \
  X(DMASTAT,   0xBF883010u, 0x00000000u) \
  X(DMAADDR,   0xBF883020u, 0x00000000u) \
  X(CHECON,    0xBF884000u, 0x00000007u) \
  /* USB module */ \
  X(U1OTGIR,   0xBF885040u, 0x00000000u) \
  X(U1OTGIE,   0xBF885050u, 0x00000000u) \
  X(U1OTGSTAT, 0xBF885060u, 0x00000000u) \
  X(U1OTGCON,  0xBF885070u, 0x00000000u) \
  X(U1PWRC,    0xBF885080u, 0x00000000u) \
  X(U1IR,      0xBF885200u, 0x00000000u) \
  X(U1IE,      0xBF885210u, 0x00000000u) \
  X(U1CON,     0xBF885250u, 0x00000000u) \
  X(U1ADDR,    0xBF885260u, 0x00000000u) \
  /* I/O ports and change notice */ \
  X(TRISB,     0xBF886040u, 0x0000FFFFu) \
  X(PORTB,     0xBF886050u, 0x00000000u) \
  X(LATB,      0xBF886060u, 0x00000000u) \
  X(ODCB,      0xBF886070u, 0x00000000u) \
  X(TRISC,     0xBF886080u, 0x0000F000u) \
  X(PORTC,     0xBF886090u, 0x00000000u) \
  X(LATC,      0xBF8860A0u, 0x00000000u) \
  X(ODCC,      0xBF8860B0u, 0x00000000u) \
  X(TRISD,     0xBF8860C0u, 0x00000FFFu) \
  X(PORTD,     0xBF8860D0u, 0x00000000u) \
  X(LATD,      0xBF8860E0u, 0x00000000u) \
  X(ODCD,      0xBF8860F0u, 0x00000000u) \
  X(TRISE,     0xBF886100u, 0x000000FFu) \
  X(PORTE,     0xBF886110u, 0x00000000u) \
  X(LATE,      0xBF886120u, 0x00000000u) \
  X(ODCE,      0xBF886130u, 0x00000000u) \
  X(TRISF,     0xBF886140u, 0x0000003Bu) \
  X(PORTF,     0xBF886150u, 0x00000000u) \
  X(LATF,      0xBF886160u, 0x00000000u) \
  X(ODCF,      0xBF886170u, 0x00000000u) \
  X(TRISG,     0xBF886180u, 0x000003CCu) \
  X(PORTG,     0xBF886190u, 0x00000000u) \
  X(LATG,      0xBF8861A0u, 0x00000000u) \
  X(ODCG,      0xBF8861B0u, 0x00000000u) \
  X(CNCON,     0xBF8861C0u, 0x00000000u) \
  X(CNEN,      0xBF8861D0u, 0x00000000u) \
  X(CNPUE,     0xBF8861E0u, 0x00000000u)

// ---- the SFR page -----------------------------------------------------------------
#define SFR_BASE 0xBF800000u
#define SFR_END  0xBF900000u        // one past the last byte of the page
// Every register has its clear, set and invert forms at +4, +8 and +12.
#define SFR_CLR_OFFSET 4u
#define SFR_SET_OFFSET 8u
#define SFR_INV_OFFSET 12u

uint32_t SfrRead(uint32_t addr);
void SfrWrite(uint32_t addr, uint32_t value);

// A register as the firmware names it: reads and writes go through the bus.
struct Sfr {
  uint32_t addr;
  operator uint32_t() const { return SfrRead(addr); }
  void operator=(uint32_t v) const { SfrWrite(addr, v); }
  void operator|=(uint32_t v) const { SfrWrite(addr, SfrRead(addr) | v); }
  void operator&=(uint32_t v) const { SfrWrite(addr, SfrRead(addr) & v); }
  void operator^=(uint32_t v) const { SfrWrite(addr, SfrRead(addr) ^ v); }
};

#define OV_SFR_HANDLE(name, addr, reset)                         \
  inline constexpr Sfr name{addr};                               \
  inline constexpr Sfr name##CLR{(addr) + SFR_CLR_OFFSET};       \
  inline constexpr Sfr name##SET{(addr) + SFR_SET_OFFSET};       \
  inline constexpr Sfr name##INV{(addr) + SFR_INV_OFFSET};
OV_SFR_LIST(OV_SFR_HANDLE)
#undef OV_SFR_HANDLE

// ---- bits the firmware and the models name ---------------------------------------
// TxCON
#define TCON_ON        (1u << 15)
#define TCON_TCKPS_POS 4
#define TCON_T32       (1u << 3)
// OCxCON: on, the timer (clear: Timer 2, set: Timer 3), the mode
#define OCCON_ON       (1u << 15)
#define OCCON_OCTSEL   (1u << 3)
#define OCCON_OCM_MASK 7u
#define OCM_PWM        6u          // PWM, fault input off
#define OCM_PWM_FAULT  7u          // PWM, fault input on
// SPIxCON: framed mode, frame sync input, sync active high, on, 32-bit words, master
#define SPICON_FRMEN   (1u << 31)
#define SPICON_FRMSYNC (1u << 30)
#define SPICON_FRMPOL  (1u << 29)
#define SPICON_ON      (1u << 15)
#define SPICON_MODE32  (1u << 11)
#define SPICON_MSTEN   (1u << 5)
// I2CxCON
#define I2CCON_SEN     (1u << 0)    // start condition
#define I2CCON_RSEN    (1u << 1)    // repeated start
#define I2CCON_PEN     (1u << 2)    // stop condition
#define I2CCON_RCEN    (1u << 3)    // receive a byte (master)
#define I2CCON_ACKEN   (1u << 4)    // send the acknowledge bit ACKDT
#define I2CCON_ACKDT   (1u << 5)    // 1: not acknowledge
#define I2CCON_STREN   (1u << 6)    // slave: stretch the clock after each byte received
#define I2CCON_GCEN    (1u << 7)    // slave: answer the general call address
#define I2CCON_DISSLW  (1u << 9)    // slew rate control off
#define I2CCON_A10M    (1u << 10)   // slave: 10-bit address
#define I2CCON_STRICT  (1u << 11)   // slave: reserved addresses are never answered
#define I2CCON_SCLREL  (1u << 12)   // slave: 1 releases SCL, 0 holds it low
#define I2CCON_ON      (1u << 15)
#define I2CCON_MASTER_EVENTS (I2CCON_SEN | I2CCON_RSEN | I2CCON_PEN | I2CCON_RCEN | I2CCON_ACKEN)
// I2CxSTAT
#define I2CSTAT_TBF     (1u << 0)   // I2CxTRN is full
#define I2CSTAT_RBF     (1u << 1)   // I2CxRCV holds a byte not read yet
#define I2CSTAT_R_W     (1u << 2)   // slave: the remote master reads
#define I2CSTAT_S       (1u << 3)   // a start was seen last
#define I2CSTAT_P       (1u << 4)   // a stop was seen last
#define I2CSTAT_D_A     (1u << 5)   // slave: the last byte was data, not an address
#define I2CSTAT_I2COV   (1u << 6)   // a byte arrived while RBF was set
#define I2CSTAT_IWCOL   (1u << 7)   // I2CxTRN written while the bus was busy
#define I2CSTAT_ADD10   (1u << 8)   // slave: a 10-bit address matched
#define I2CSTAT_GCSTAT  (1u << 9)   // slave: the general call address was received
#define I2CSTAT_BCL     (1u << 10)  // master: bus collision
#define I2CSTAT_TRSTAT  (1u << 14)  // master: a transmission is in progress
#define I2CSTAT_ACKSTAT (1u << 15)  // 1: the last byte sent was not acknowledged
// AD1CON1: on, result format, conversion trigger (7: at the end of
// sampling), auto-sample, sample, conversion done
#define AD1CON1_ADON      (1u << 15)
#define AD1CON1_FORM_POS  8
#define AD1CON1_FORM_MASK (7u << AD1CON1_FORM_POS)
#define AD1CON1_SSRC_POS  5
#define AD1CON1_SSRC_MASK (7u << AD1CON1_SSRC_POS)
#define AD1CON1_SSRC_AUTO (7u << AD1CON1_SSRC_POS)
#define AD1CON1_ASAM      (1u << 2)
#define AD1CON1_SAMP      (1u << 1)
#define AD1CON1_DONE      (1u << 0)
// AD1CON3: the internal RC clock, sample time in TAD, TAD in peripheral clocks
#define AD1CON3_ADRC      (1u << 15)
#define AD1CON3_SAMC_POS  8
#define AD1CON3_SAMC_MASK (0x1Fu << AD1CON3_SAMC_POS)
#define AD1CON3_ADCS_MASK 0xFFu
// AD1CHS: the positive input of sample A, AN0..AN15
#define AD1CHS_CH0SA_POS  16
#define AD1CHS_CH0SA_MASK (0xFu << AD1CHS_CH0SA_POS)
// RCON
#define RCON_POR       (1u << 0)
#define RCON_BOR       (1u << 1)
#define RCON_SWR       (1u << 6)
#define RCON_EXTR      (1u << 7)   // the reset pin (MCLR)
// RSWRST
#define RSWRST_SWRST   (1u << 0)
// OSCCON: peripheral bus clock divider, 1 << PBDIV
#define OSCCON_PBDIV_POS  19
#define OSCCON_PBDIV_MASK (3u << OSCCON_PBDIV_POS)
// SYSKEY unlock sequence
#define SYSKEY_UNLOCK1 0xAA996655u
#define SYSKEY_UNLOCK2 0x556699AAu
// DDPCON
#define DDPCON_JTAGEN  (1u << 3)
// INTCON: multi-vector mode; INTxEP set = interrupt on the rising edge
#define INTCON_MVEC    (1u << 12)
#define INTCON_INT0EP  (1u << 0)
// BMXCON
#define BMXCON_BMXWSDRM (1u << 6)
// DMACON
#define DMACON_ON      (1u << 15)
#define DMACON_SUSPEND (1u << 12)
// CHECON: flash wait states, prefetch enable
#define CHECON_PFMWS_MASK 7u
#define CHECON_PREFEN_POS 4
#define CHECON_PREFEN_MASK (3u << CHECON_PREFEN_POS)
// U1OTGSTAT, U1PWRC, U1CON
#define U1OTGSTAT_VBUSVD (1u << 0)
#define U1PWRC_USBPWR    (1u << 0)
#define U1PWRC_USUSPEND  (1u << 1)
#define U1CON_USBEN      (1u << 0)
// CNCON
#define CNCON_ON       (1u << 15)

// ---- interrupt requests (bit n % 32 of IFS/IEC register n / 32) -------------------
#define IRQ_CT     0
#define IRQ_INT0   3
#define IRQ_T1     4
#define IRQ_INT1   7
#define IRQ_T2     8
#define IRQ_OC2   10
#define IRQ_INT2  11
#define IRQ_T3    12
#define IRQ_OC3   14
#define IRQ_INT3  15
#define IRQ_T4    16
#define IRQ_INT4  19
#define IRQ_T5    20
#define IRQ_I2C1B 29
#define IRQ_I2C1S 30
#define IRQ_I2C1M 31
#define IRQ_CN    32
#define IRQ_AD1   33
#define IRQ_SPI2TX 39
#define IRQ_COUNT 96

// ---- vectors: priority in IPC(vector / 4) bits (vector % 4) * 8 + 2..4 ----------------
#define VEC_CT    0
#define VEC_T1    4
#define VEC_INT1  7
#define VEC_T2    8
#define VEC_OC2  10
#define VEC_INT2 11
#define VEC_T3   12
#define VEC_INT3 15
#define VEC_T4   16
#define VEC_INT4 19
#define VEC_T5   20
#define VEC_I2C1 25
#define VEC_CN   26
#define VEC_AD1  27
#define VEC_COUNT 64

#define IPC_PRIORITY_POS(vector) (((vector) % 4) * 8 + 2)
#define IPC_SUBPRIORITY_POS(vector) (((vector) % 4) * 8)

// ---- CP0 (coprocessor 0) ----------------------------------------------------------------
#define CP0_COUNT  9      // the core timer: counts at half the system clock
#define CP0_COMPARE 11    // ... and sets the core timer flag (IRQ_CT) when Count reaches it
#define CP0_STATUS 12
#define CP0_CAUSE  13
#define CP0_EPC    14
#define CP0_CONFIG 16
#define CAUSE_EXCCODE_POS 2
#define CAUSE_EXCCODE_MASK (0x1Fu << CAUSE_EXCCODE_POS)
#define EXCCODE_ADEL 4     // address error on load or fetch
#define EXCCODE_ADES 5     // address error on store
#define EXCCODE_IBE  6     // bus error on fetch
#define EXCCODE_DBE  7     // bus error on load or store
#define CONFIG_K0_MASK 7u
#define CONFIG_K0_CACHEABLE 3u
#define STATUS_IE (1u << 0)
