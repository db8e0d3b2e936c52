/*
 * Runs the owner's start-up sequence once, or nothing without an owner.
 */
#include "CECommonFiles/Serial/K7StartupThread.h"

int CK7StartupThread::Run()
{
    if (m_owner)
        m_owner->RunStartupSequence();
    return 1;
}
