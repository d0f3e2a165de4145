// main.cpp: process entry. Placeholder until the platform options land.
#include "platform/win16.h"
int main(int argc, char** argv) { return WinMain(1, 0, "", 1); }
