// Joins class names, dropping empty ones (conditional Tailwind classes read better this way).
import { clsx, type ClassValue } from "clsx";

export function cn(...inputs: ClassValue[]): string {
  return clsx(inputs);
}
