// The Calculator: a four-function decimal calculator whose keys are the
// controls of its window and can also be typed.
#pragma once

#include <cstdint>

#include "apps/app_rules.h"
#include "tasks/task.h"
#include "wm/window.h"

inline constexpr double CALC_MIN_DIVISOR = 1e-08;
inline constexpr double CALC_MAX_RESULT = 99999999.0;
// Each text holds up to 21 characters and its terminator.
inline constexpr int CALC_TEXT_CAPACITY = 22;

struct CalcState {
  Window* window;
  int16_t error;  // 1 while the display shows "Error"
  double a;
  double b;
  char entry[CALC_TEXT_CAPACITY];
  char accum[CALC_TEXT_CAPACITY];
  char display[CALC_TEXT_CAPACITY];
  uint16_t pending;  // '+', '-', '*', '/', or '=' for none
};

extern CalcState TheCalc;

void CalculatorInit();
int16_t CalculatorEvHandler(Event* event);
void CalcKey(uint16_t key);
void CalcClear();
void CalcDigit(char digit);
void CalcPoint();
void CalcOperate(char op);
void CalcPaintDisplay(int16_t x, int16_t y);
void CalculatorReset();
// The rules of TheCalc once started, told to the invariant checker.
void CalculatorCheck(RuleReport& report);
