#pragma once

// YES when the first entry of the user default "AppleLanguages" contains "es", "de", "it" or
// "fr": number controls then show and accept a comma as decimal separator.
bool isDecimalCommaLanguage();
