// The board's I/O connector: pins 1 to 20 and the on-board pin 0 as the
// chip's port bits that carry them, for the devices, the trace and the pin
// panel, which know the board by its pin numbers. Pin 0 is two lines: RF0,
// what the board drives, and RC13, the input (pulled up; the firmware reads
// it inverted, so a switch to ground reads 1).
#pragma once
#include "Ports.h"

#define CONNECTOR_PINS 21   // 0 to 20

struct ConnectorPin {
  int port, bit;
};

inline constexpr ConnectorPin kConnector[CONNECTOR_PINS] = {
    {PORT_F, 0},                                                            // 0 (output)
    {PORT_B, 4},  {PORT_B, 3},  {PORT_B, 6},  {PORT_B, 7},  {PORT_B, 9},    // 1 to 5
    {PORT_B, 10}, {PORT_B, 11}, {PORT_B, 12}, {PORT_B, 13}, {PORT_B, 15},   // 6 to 10
    {PORT_D, 8},  {PORT_D, 9},  {PORT_D, 10}, {PORT_D, 11},                 // 11 to 14
    {PORT_E, 2},  {PORT_E, 3},  {PORT_E, 4},  {PORT_E, 5},  {PORT_E, 6},  {PORT_E, 7},   // 15 to 20
};
inline constexpr ConnectorPin kPin0Input = {PORT_C, 13};
#define CONNECTOR_ANALOG_PINS 10   // pins 1 to 10 reach the ADC

// The line that carries what the board drives on pin n, and the line a
// signal applied to pin n arrives on: the same but for pin 0.
inline ConnectorPin ConnectorOut(int n) { return kConnector[n]; }
inline ConnectorPin ConnectorIn(int n) { return n == 0 ? kPin0Input : kConnector[n]; }
