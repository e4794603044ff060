#!/bin/sh
# Generator helper kept with the program resources.
echo "gen_LookAndFeelParamWrapper_h"
