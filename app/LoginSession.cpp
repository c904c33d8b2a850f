/*
 * The single process-wide session, holding its defaults until a login fills it.
 */
#include "app/LoginSession.h"

LoginSession loginSession;
